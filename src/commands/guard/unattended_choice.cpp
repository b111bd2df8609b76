#include "commands/guard/unattended_choice.h"

#include "commands/clamav_scanner/detection_kind.h"

namespace brivantor {

UnattendedChoice unattended_choice(std::string_view threat,
                                   const std::optional<std::string>& package) {
  // The package is said first: it tells the person more than "doubtful" does.
  if (package) return UnattendedChoice::LeavePackaged;
  if (is_doubtful_detection(threat)) return UnattendedChoice::LeaveDoubtful;
  return UnattendedChoice::SetAside;
}

}  // namespace brivantor
