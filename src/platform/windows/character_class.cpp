// Case and classes from Windows' own Unicode tables (the invariant locale), as the C runtime's
// wide-character functions know only UTF-16 units of the user's code page.

#include "platform/character_class.h"

#include <windows.h>

#include "platform/other_numbers.h"

namespace brivantor::platform {
namespace {

// The UTF-16 units of `value`; returns how many (1 or 2).
int utf16_units(char32_t value, wchar_t (&units)[2]) {
  if (value < 0x10000) {
    units[0] = static_cast<wchar_t>(value);
    return 1;
  }
  const char32_t rest = value - 0x10000;
  units[0] = static_cast<wchar_t>(0xD800 + (rest >> 10));
  units[1] = static_cast<wchar_t>(0xDC00 + (rest & 0x3FF));
  return 2;
}

}  // namespace

char32_t character_lower(char32_t value) {
  if (value < 0x80) return (value >= 'A' && value <= 'Z') ? value - 'A' + 'a' : value;
  wchar_t units[2];
  const int length = utf16_units(value, units);
  wchar_t lowered[2];
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units, length, lowered, 2, nullptr,
                    nullptr, 0) != length) {
    return value;
  }
  if (length == 1) return lowered[0];
  return 0x10000 + ((static_cast<char32_t>(lowered[0]) - 0xD800) << 10) +
         (static_cast<char32_t>(lowered[1]) - 0xDC00);
}

bool character_alphanumeric(char32_t value) {
  if (value < 0x80) {
    return (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') ||
           (value >= '0' && value <= '9');
  }
  wchar_t units[2];
  const int length = utf16_units(value, units);
  WORD types[2] = {};
  if (is_other_number(value)) return true;
  if (!GetStringTypeW(CT_CTYPE1, units, length, types)) return false;
  return (types[0] & (C1_ALPHA | C1_DIGIT)) != 0;
}

}  // namespace brivantor::platform
