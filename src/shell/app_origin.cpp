#include "shell/app_origin.h"

namespace brivantor {

bool is_app_uri(std::string_view uri) {
  // The slash after the host matters: "app://localhost.evil/" or "app://localhost:1/" are not ours.
  constexpr std::string_view prefix = "app://localhost/";
  return uri.substr(0, prefix.size()) == prefix;
}

}  // namespace brivantor
