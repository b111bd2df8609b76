#include "commands/guard/detection_action.h"

#include "commands/guard/unattended_choice.h"
#include "commands/quarantine/quarantine.h"
#include "platform/installed_packages.h"

namespace brivantor {

DetectionHandled handle_detection(const std::string& path, const std::string& threat,
                                  const platform::FileVersion& scanned, GuardAction action) {
  const auto package = platform::owning_packages({{path, scanned.identity}}).front();
  switch (unattended_choice(threat, package)) {
    case UnattendedChoice::LeavePackaged:
      return {DetectionOutcome::Packaged, *package, {}};
    case UnattendedChoice::LeaveDoubtful:
      return {DetectionOutcome::Doubtful, {}, {}};
    case UnattendedChoice::SetAside:
      break;
  }
  if (action != GuardAction::QuarantineAndNotify) return {};
  const Answer moved =
      quarantine_files({path}, std::vector<std::string>{threat}, {std::optional(scanned)});
  if (!moved.is_ok()) return {DetectionOutcome::QuarantineFailed, moved.error(), {}};
  if (!moved.value()["quarantined"].empty()) {
    return {DetectionOutcome::Quarantined,
            {},
            moved.value()["quarantined"][0].value("id", std::string())};
  }
  const Json& failed = moved.value()["failed"][0];
  if (failed.value("moved_away", false)) {
    return {DetectionOutcome::MovedAway, {}, {}};
  }
  return {DetectionOutcome::QuarantineFailed, failed.value("error", std::string("?")), {}};
}

const char* detection_history_action(DetectionOutcome outcome) {
  switch (outcome) {
    case DetectionOutcome::Quarantined:
      return "quarantined";
    case DetectionOutcome::QuarantineFailed:
      return "quarantine_failed";
    case DetectionOutcome::MovedAway:
      return "moved_away";
    case DetectionOutcome::LeftInPlace:
    case DetectionOutcome::Doubtful:
    case DetectionOutcome::Packaged:
      break;
  }
  return "notified";
}

}  // namespace brivantor
