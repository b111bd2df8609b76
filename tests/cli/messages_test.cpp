#include "cli/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cli/people_output.h"
#include "cli/quarantine_command.h"

namespace brivantor::cli {
namespace {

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

// The failures the command line used to print in the core's French whatever the locale.
TEST(FailureMessages, SaidFromTheCodeInThePersonsLanguageWithTheirDetails) {
  struct Case {
    Answer answer;
    std::string english;
    std::string french;
  };
  const Case cases[] = {
      {Answer::fail(ErrorCode::SignaturesFailed, "Échec chargement signatures: Can't parse data",
                    {"Can't parse data"}),
       "Cannot load the signatures: Can't parse data",
       "Échec chargement signatures: Can't parse data"},
      {Answer::fail(ErrorCode::ScheduleUnknown, "Planification inconnue: brivantor-x",
                    {"brivantor-x"}),
       "Unknown schedule: brivantor-x", "Planification inconnue: brivantor-x"},
      {Answer::fail(ErrorCode::WriteFailed, "Erreur écriture a.timer: Disk full",
                    {"a.timer", "Disk full"}),
       "Cannot write a.timer: Disk full", "Erreur écriture a.timer: Disk full"},
      {Answer::fail(ErrorCode::Kept, "Chemin conservé (liste « Toujours conserver »)"),
       "Path kept (on the \"Always keep\" list)", "Chemin conservé (liste « Toujours conserver »)"},
      // No text of its own for the code, or too few details for its text: the command's words.
      {Answer::fail(ErrorCode::Failed, "Failed to kill process"), "Failed to kill process",
       "Failed to kill process"},
      {Answer::fail(ErrorCode::WriteFailed, "Erreur entrée autostart: x"),
       "Erreur entrée autostart: x", "Erreur entrée autostart: x"},
  };
  for (const auto& c : cases) {
    const auto& a = c.answer;
    EXPECT_EQ(failure_in(Language::English, a.error_code(), a.error_details(), a.error()),
              c.english);
    EXPECT_EQ(failure_in(Language::French, a.error_code(), a.error_details(), a.error()), c.french);
  }
}

TEST(FailureMessages, AListedFailureIsReadWithoutTrustingItsShape) {
  const Json kept{{"path", "/k"}, {"error", "Chemin conservé"}, {"error_code", "kept"}};
  EXPECT_EQ(row_failure_in(Language::English, kept), "Path kept (on the \"Always keep\" list)");
  const Json note{{"error", "Unités écrites mais minuterie non activée (refus). Pour l'activer: x"},
                  {"error_code", "timer_not_enabled"},
                  {"error_details", {"refus", "systemctl --user enable --now t.timer"}}};
  EXPECT_EQ(row_failure_in(Language::English, note),
            "Units written but the timer is not enabled (refus). To enable it: systemctl --user "
            "enable --now t.timer");
  // An unknown code, details that are not texts, or none at all: the row's own text.
  for (const Json& odd :
       {Json{{"error", "own"}, {"error_code", "no_such_code"}},
        Json{{"error", "own"}, {"error_code", "too_large"}, {"error_details", {1}}},
        Json{{"error", "own"}, {"error_code", 7}}, Json{{"error", "own"}}}) {
    EXPECT_EQ(row_failure_in(Language::English, odd), "own") << odd.dump();
  }
  EXPECT_EQ(row_failure_in(Language::English, Json::array()), "");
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
