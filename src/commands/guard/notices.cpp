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
constexpr Words kMovedAway{
    " a été déplacé avant d'avoir pu être mis en quarantaine ; le fichier "
    "qui porte ce nom maintenant n'a pas été touché.",
    " was moved before it could be quarantined; the file now under that "
    "name was left alone."};
constexpr Words kDoubtfulFound{"Fichier douteux : ", "Doubtful file: "};
constexpr Words kDoubtful{"détection heuristique, pas une menace certaine",
                          "a heuristic finding, not a certain threat"};
constexpr Words kPackagedBefore{"appartient au paquet ", "belongs to the package "};
constexpr Words kPackagedAfter{" : probablement une fausse alerte", ": likely a false alarm"};
constexpr Words kLeftThere{" est resté à sa place : ", " was left in place: "};
constexpr Words kShow{"Afficher", "Show"};
constexpr Words kRestore{"Restaurer", "Restore"};
constexpr Words kGuardStopped{"La protection Brivantor s'est arrêtée", "Brivantor's guard stopped"};
constexpr Words kScanDone{"Analyse planifiée terminée", "Scheduled scan finished"};
constexpr Words kCleanDone{"Nettoyage planifié terminé", "Scheduled cleaning finished"};
constexpr Words kNothingFound{"Aucune menace trouvée.", "No threat found."};
constexpr Words kFoundSome{"Des menaces ont été trouvées et mises en quarantaine.",
                           "Threats were found and moved to the quarantine."};
constexpr Words kMovedCount{" fichier(s) mis en quarantaine.", " file(s) moved to the quarantine."};
constexpr Words kNotMovedCount{" fichier(s) n'ont pas pu être mis en quarantaine.",
                               " file(s) could not be moved to the quarantine."};
constexpr Words kLeftCount{"Laissés en place :", "Left in place:"};
constexpr Words kMore{"… et ", "… and "};
constexpr Words kMoreAfter{" de plus", " more"};
constexpr std::size_t kMostLinesShown = 5;
constexpr Words kCleaned{"Le nettoyage est fait.", "The cleaning is done."};
constexpr Words kFailed{"Terminé sur une erreur (code ", "Ended with an error (code "};

}  // namespace

Language notice_language() { return language_of_environment(std::getenv); }

std::string packaged_mark(Language language, const std::string& package) {
  return std::string(kPackagedBefore.in(language)) + package +
         std::string(kPackagedAfter.in(language));
}

std::string doubtful_mark(Language language) { return std::string(kDoubtful.in(language)); }

platform::Notification detection_notice(Language language, const std::string& path,
                                        const std::string& threat, DetectionOutcome outcome,
                                        const std::string& detail) {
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
      notice.body = path + std::string(kNotMoved.in(language)) + detail;
      notice.actions = {{"show", std::string(kShow.in(language))}};
      break;
    case DetectionOutcome::MovedAway:
      notice.body = path + std::string(kMovedAway.in(language));
      break;
    case DetectionOutcome::Doubtful:
      notice.urgency = platform::Urgency::Normal;
      notice.summary = std::string(kDoubtfulFound.in(language)) + threat;
      notice.body = path + std::string(kLeftThere.in(language)) + doubtful_mark(language) + ".";
      notice.actions = {{"show", std::string(kShow.in(language))}};
      break;
    case DetectionOutcome::Packaged:
      notice.urgency = platform::Urgency::Normal;
      notice.body =
          path + std::string(kLeftThere.in(language)) + packaged_mark(language, detail) + ".";
      notice.actions = {{"show", std::string(kShow.in(language))}};
      break;
  }
  return notice;
}

platform::Notification guard_stopped_notice(Language language, const std::string& reason) {
  return {std::string(kGuardStopped.in(language)), reason, platform::Urgency::Critical, {}};
}

namespace {

std::string finds_body(Language language, const ScheduledFinds& finds) {
  std::string body;
  const auto add_line = [&body](const std::string& line) {
    if (!body.empty()) body += "\n";
    body += line;
  };
  if (finds.quarantined > 0) {
    add_line(std::to_string(finds.quarantined) + std::string(kMovedCount.in(language)));
  }
  if (finds.not_moved > 0) {
    add_line(std::to_string(finds.not_moved) + std::string(kNotMovedCount.in(language)));
  }
  if (!finds.left_in_place.empty()) add_line(std::string(kLeftCount.in(language)));
  for (std::size_t i = 0; i < finds.left_in_place.size() && i < kMostLinesShown; ++i) {
    add_line(finds.left_in_place[i]);
  }
  if (finds.left_in_place.size() > kMostLinesShown) {
    add_line(std::string(kMore.in(language)) +
             std::to_string(finds.left_in_place.size() - kMostLinesShown) +
             std::string(kMoreAfter.in(language)));
  }
  return body;
}

}  // namespace

platform::Notification scheduled_result_notice(Language language, ScheduledJob job, int exit_code,
                                               const std::optional<ScheduledFinds>& finds) {
  platform::Notification notice;
  notice.summary = std::string((job == ScheduledJob::Scan ? kScanDone : kCleanDone).in(language));
  if (exit_code == 0) {
    notice.body = std::string((job == ScheduledJob::Scan ? kNothingFound : kCleaned).in(language));
  } else if (exit_code == 1 && job == ScheduledJob::Scan) {
    // Said as it went: what was moved, what could not be, and what was only told.
    notice.body = finds ? finds_body(language, *finds) : std::string(kFoundSome.in(language));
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
