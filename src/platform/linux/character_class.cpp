#include "platform/character_class.h"

#include <locale.h>
#include <wctype.h>

#include "platform/other_numbers.h"

namespace brivantor::platform {
namespace {

// The character classes of the C.UTF-8 locale cover all of Unicode, whatever the user's locale.
locale_t unicode_locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

}  // namespace

char32_t character_lower(char32_t value) {
  if (value < 0x80) return (value >= 'A' && value <= 'Z') ? value - 'A' + 'a' : value;
  const locale_t locale = unicode_locale();
  if (locale == locale_t{}) return value;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(value), locale));
}

bool character_alphanumeric(char32_t value) {
  if (value < 0x80) {
    return (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') ||
           (value >= '0' && value <= '9');
  }
  const locale_t locale = unicode_locale();
  return is_other_number(value) ||
         (locale != locale_t{} && iswalnum_l(static_cast<wint_t>(value), locale) != 0);
}

}  // namespace brivantor::platform
