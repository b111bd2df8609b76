#pragma once

// The small text rules shared by every area. Case folding is ASCII only: a byte outside A-Z is
// never changed, so UTF-8 text stays valid and no other alphabet is folded by accident.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace brivantor::text {

constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline void lower_ascii(std::string& text) {
  for (char& c : text) c = ascii_lower(c);
}

inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// The text after the last dot of a file name; a name whose only dot comes first (".bashrc") has
// none.
inline std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace brivantor::text
