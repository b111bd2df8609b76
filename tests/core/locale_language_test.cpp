/*
 * Checks language_of_locale, which picks French or English from the values of LANGUAGE, LC_ALL,
 * LC_MESSAGES and LANG. It also checks language_of_environment, which fetches those four through a
 * reader the caller supplies.
 */
#include "core/locale_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace brivantor {
namespace {

TEST(LocaleLanguage, GettextOrderFrenchOnlyForAFrenchChoice) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  // A locale counts as French only when its language part is exactly "fr", ended by the text's end
  // or by "_", ".", "@" or "-", so "fy_NL" and "fra" stay English. Of LC_ALL, LC_MESSAGES and LANG
  // the first set and non-empty one decides, even when it names English or "C". LANGUAGE is a
  // colon list whose empty entries are skipped.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, nullptr, "fr_FR.UTF-8", Language::French},
      {nullptr, nullptr, nullptr, "fr", Language::French},
      {nullptr, nullptr, nullptr, "fr_CA", Language::French},
      {nullptr, nullptr, nullptr, "fr@euro", Language::French},
      {nullptr, nullptr, nullptr, "fr-FR", Language::French},
      {nullptr, nullptr, nullptr, "fy_NL.UTF-8", Language::English},  // Frisian, not French
      {nullptr, nullptr, nullptr, "fra", Language::English},
      {nullptr, nullptr, nullptr, "C.UTF-8", Language::English},
      {nullptr, nullptr, nullptr, "POSIX", Language::English},
      {nullptr, nullptr, "en_GB.UTF-8", "fr_FR.UTF-8", Language::English},
      {nullptr, "fr_BE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::French},
      {nullptr, "C", nullptr, "fr_FR.UTF-8", Language::English},
      {"", "", "", "fr_FR.UTF-8", Language::French},  // empty means unset
      // LANGUAGE comes first, and its first entry we have texts for decides.
      {"fr:en", nullptr, nullptr, "C", Language::French},
      {"en_US:fr", nullptr, nullptr, "fr_FR.UTF-8", Language::English},
      {"de:fr_CA:en", "en_US.UTF-8", nullptr, nullptr, Language::French},
      {"::fr", nullptr, nullptr, nullptr, Language::French},
      // No entry we speak: the other variables decide.
      {"de:it", nullptr, nullptr, "fr_FR.UTF-8", Language::French},
      {"de", "en_US.UTF-8", nullptr, "fr_FR.UTF-8", Language::English},
  };
  // Null values print as "-" so a failing case can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(language_of_locale(c.language, c.lc_all, c.lc_messages, c.lang), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
        << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(LocaleLanguage, ReadsTheFourVariablesThroughTheCallersReader) {
  const std::map<std::string, const char*> environment{{"LANGUAGE", "fr"}, {"LANG", "en_US"}};
  // Names missing from the map read as nullptr, the way an unset variable would.
  const auto read = [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second;
  };
  // LANGUAGE "fr" outranks LANG "en_US", so the answer is French.
  EXPECT_EQ(language_of_environment(read), Language::French);
}

}  // namespace
}  // namespace brivantor
