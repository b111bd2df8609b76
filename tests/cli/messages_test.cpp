#include "cli/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cli/quarantine_command.h"

namespace brivantor::cli {
namespace {

TEST(MessageLanguage, FrenchOnlyForAFrenchLocaleInTheOrderOfPrecedence) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, "fr_FR.UTF-8", Language::French},
      {nullptr, nullptr, "fr", Language::French},
      {nullptr, nullptr, "fr_CA", Language::French},
      {nullptr, nullptr, "fy_NL.UTF-8", Language::English},
      {nullptr, nullptr, "C.UTF-8", Language::English},
      {nullptr, "en_GB.UTF-8", "fr_FR.UTF-8", Language::English},
      {"fr_BE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::French},
      {"", "", "fr_FR.UTF-8", Language::French},  // empty means unset
      {"C", nullptr, "fr_FR.UTF-8", Language::English},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(language_of_locale(c.lc_all, c.lc_messages, c.lang), c.expected)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(MessageCatalogue, EveryTextInBothLanguagesWithTheSameValues) {
  auto english = message_keys(Language::English);
  auto french = message_keys(Language::French);
  std::sort(english.begin(), english.end());
  std::sort(french.begin(), french.end());
  EXPECT_EQ(english, french);
  for (const auto key : english) {
    const auto slots = [](std::string_view text) {
      std::size_t n = 0;
      for (auto at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2))
        ++n;
      return n;
    };
    EXPECT_EQ(slots(message_in(Language::English, key)), slots(message_in(Language::French, key)))
        << key;
  }
}

TEST(MessageCatalogue, ValuesTakeTheirPlacesInOrder) {
  EXPECT_EQ(message_in(Language::French, "quarantine.not_found", {"abc"}),
            "Entrée de quarantaine introuvable : abc");
  EXPECT_EQ(message_in(Language::English, "signatures.stale_user", {"12"}),
            "Signatures are 12 days old. Update them with: brivantor update");
  EXPECT_EQ(message_in(Language::French, "signatures.stale_user", {"12"}),
            "Signatures vieilles de 12 jours. Mettez-les à jour avec : brivantor update");
  // A value that looks like a slot is not filled again.
  EXPECT_EQ(message_in(Language::English, "quarantine.restored", {"{}", "/x"}),
            "{}: restored to /x");
  EXPECT_EQ(message_in(Language::English, "no.such.key", {}), "no.such.key");
}

TEST(QuarantineIds, AWholeIdOrAUniqueBeginning) {
  const std::vector<std::string> listed = {"3f2a-1111", "3f2a-2222", "9c00-3333", "9c00"};
  struct Case {
    std::string wanted;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"3f2a-1111", {"3f2a-1111"}},
      {"3f2a-2", {"3f2a-2222"}},
      {"3f2a", {"3f2a-1111", "3f2a-2222"}},  // ambiguous: both are named
      {"9c00", {"9c00"}},                    // a whole id wins over the longer ones it begins
      {"7", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids_named_by(listed, c.wanted), c.named) << c.wanted;
}

}  // namespace
}  // namespace brivantor::cli
