#pragma once

#include <string_view>

namespace brivantor {

// The page's own origin. Page storage is keyed by origin, so scheme and host never change.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr const char* kPageUri = "app://localhost/index.html";

// True when the address belongs to the app's page: "app://localhost/" and anything below it.
// The slash after the host matters: "app://localhost.other/" or "app://localhost:1/" are not ours.
constexpr bool is_app_uri(std::string_view uri) {
  constexpr std::string_view prefix = "app://localhost/";
  return uri.substr(0, prefix.size()) == prefix;
}

}  // namespace brivantor
