#include "core/locale_language.h"

#include <optional>
#include <string_view>

namespace brivantor {
namespace {

bool is_set(const char* value) { return value != nullptr && value[0] != '\0'; }

// The language a locale name (or a LANGUAGE entry) speaks, when it is one we have texts for:
// "fr" alone or followed by a territory ("_CA", or "-CA" as some desktops write it), codeset or
// modifier.
std::optional<Language> spoken_in(std::string_view locale) {
  const auto names = [&locale](std::string_view code) {
    return locale.substr(0, 2) == code &&
           (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@' ||
            locale[2] == '-');
  };
  if (names("fr")) return Language::French;
  if (names("en") || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) {
    return Language::English;
  }
  return std::nullopt;
}

}  // namespace

Language language_of_locale(const char* language, const char* lc_all, const char* lc_messages,
                            const char* lang) {
  if (is_set(language)) {
    std::string_view list(language);
    while (!list.empty()) {
      const auto colon = list.find(':');
      const std::string_view entry = list.substr(0, colon);
      if (const auto spoken = spoken_in(entry)) return *spoken;
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
  }
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (!is_set(value)) continue;
    return spoken_in(value).value_or(Language::English);
  }
  return Language::English;
}

}  // namespace brivantor
