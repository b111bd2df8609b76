#include "platform/installed_packages.h"

namespace brivantor::platform {

// Windows keeps no list of which installer put which file where that could be asked cheaply.
std::vector<std::optional<std::string>> owning_packages(const std::vector<PackagedQuery>& queries) {
  return std::vector<std::optional<std::string>>(queries.size());
}

}  // namespace brivantor::platform
