#include "core/json_out.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/json.h"

namespace brivantor {

JsonOut& JsonOut::raw(std::string_view text) {
  buffer_.append(text);
  maybe_flush();
  return *this;
}

JsonOut& JsonOut::string(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Bytes past ASCII may be invalid UTF-8: the library's own replacement keeps the text
      // identical to what a tree of values would have written.
      buffer_.append(json_text(Json(std::string(text))));
      maybe_flush();
      return *this;
    }
  }
  static constexpr char kHex[] = "0123456789abcdef";
  buffer_.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        buffer_.append("\\\"");
        break;
      case '\\':
        buffer_.append("\\\\");
        break;
      case '\b':
        buffer_.append("\\b");
        break;
      case '\f':
        buffer_.append("\\f");
        break;
      case '\n':
        buffer_.append("\\n");
        break;
      case '\r':
        buffer_.append("\\r");
        break;
      case '\t':
        buffer_.append("\\t");
        break;
      default:
        if (byte < 0x20) {
          const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
          buffer_.append(escaped, sizeof escaped);
        } else {
          buffer_.push_back(c);
        }
    }
  }
  buffer_.push_back('"');
  maybe_flush();
  return *this;
}

JsonOut& JsonOut::number(std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

JsonOut& JsonOut::number(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

JsonOut& JsonOut::number(double value) {
  if (!std::isfinite(value)) return raw("null");
  // The library's own number writer, so a written answer matches a dumped tree digit for digit
  // (it writes 150.0 where std::to_chars writes 150).
  std::array<char, 64> digits{};
  const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
  return raw(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void JsonOut::flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

}  // namespace brivantor
