#pragma once

// How this system writes paths. Paths are joined with the system's own separator, so that
// answers show paths the way the system does; rules over paths are written with "/" and compare
// a copy in that one form.

#include <algorithm>
#include <string>

namespace brivantor::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Whether `c` separates names in a path here (Windows takes "/" as well as "\").
constexpr bool is_path_separator(char c) { return c == '/' || c == kPathSeparator; }

// `path` with the system's separators written as "/", the form rules compare.
inline void to_rule_form(std::string& path) {
  if constexpr (kPathSeparator != '/') std::replace(path.begin(), path.end(), kPathSeparator, '/');
}

}  // namespace brivantor::platform
