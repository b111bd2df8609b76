#include "commands/guard/notices.h"

#include <cstdlib>
#include <string_view>

#include "core/console.h"

namespace brivantor {
namespace {

struct Words {
  std::string_view french;
  std::string_view english;
  std::string_view in(Language language) const {
    return language == Language::French ? french : english;
  }
};

constexpr Words kThreatFound{"Menace détectée : ", "Threat found: "};
constexpr Words kQuarantined{" a été mis en quarantaine.", " was moved to the quarantine."};
constexpr Words kLeftInPlace{" est resté à sa place (notification seule).",
                             " was left in place (notify only)."};
constexpr Words kNotMoved{" n'a pas pu être mis en quarantaine : ",
                          " could not be moved to the quarantine: "};
constexpr Words kShow{"Afficher", "Show"};
constexpr Words kRestore{"Restaurer", "Restore"};
constexpr Words kGuardStopped{"La protection Brivantor s'est arrêtée", "Brivantor's guard stopped"};
constexpr Words kScanDone{"Analyse planifiée terminée", "Scheduled scan finished"};
constexpr Words kCleanDone{"Nettoyage planifié terminé", "Scheduled cleaning finished"};
constexpr Words kNothingFound{"Aucune menace trouvée.", "No threat found."};
constexpr Words kFoundSome{"Des menaces ont été trouvées et mises en quarantaine.",
                           "Threats were found and moved to the quarantine."};
constexpr Words kCleaned{"Le nettoyage est fait.", "The cleaning is done."};
constexpr Words kFailed{"Terminé sur une erreur (code ", "Ended with an error (code "};

}  // namespace

Language notice_language() { return language_of_environment(std::getenv); }

platform::Notification detection_notice(Language language, const std::string& path,
                                        const std::string& threat, DetectionOutcome outcome,
                                        const std::string& failure) {
  platform::Notification notice;
  notice.urgency = platform::Urgency::Critical;
  notice.summary = std::string(kThreatFound.in(language)) + threat;
  switch (outcome) {
    case DetectionOutcome::Quarantined:
      notice.body = path + std::string(kQuarantined.in(language));
      notice.actions = {{"show", std::string(kShow.in(language))},
                        {"restore", std::string(kRestore.in(language))}};
      break;
    case DetectionOutcome::LeftInPlace:
      notice.body = path + std::string(kLeftInPlace.in(language));
      notice.actions = {{"show", std::string(kShow.in(language))}};
      break;
    case DetectionOutcome::QuarantineFailed:
      notice.body = path + std::string(kNotMoved.in(language)) + failure;
      notice.actions = {{"show", std::string(kShow.in(language))}};
      break;
  }
  return notice;
}

platform::Notification guard_stopped_notice(Language language, const std::string& reason) {
  return {std::string(kGuardStopped.in(language)), reason, platform::Urgency::Critical, {}};
}

platform::Notification scheduled_result_notice(Language language, ScheduledJob job, int exit_code) {
  platform::Notification notice;
  notice.summary = std::string((job == ScheduledJob::Scan ? kScanDone : kCleanDone).in(language));
  if (exit_code == 0) {
    notice.body = std::string((job == ScheduledJob::Scan ? kNothingFound : kCleaned).in(language));
  } else if (exit_code == 1 && job == ScheduledJob::Scan) {
    notice.body = std::string(kFoundSome.in(language));
    notice.urgency = platform::Urgency::Critical;
  } else {
    notice.body = std::string(kFailed.in(language)) + std::to_string(exit_code) + ").";
  }
  return notice;
}

std::optional<std::uint32_t> tell(const platform::Notification& notice) {
  auto shown = platform::show_notification(notice);
  if (shown) return *shown;
  console::error("⚠ " + notice.summary + " — " + notice.body);
  return std::nullopt;
}

}  // namespace brivantor
