#include "platform/file_owner.h"

namespace brivantor::platform {

std::optional<std::string> owner_name_of(const std::string&) { return std::nullopt; }

}  // namespace brivantor::platform
