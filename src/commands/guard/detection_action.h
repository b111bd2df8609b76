#pragma once

// What the guard does with one detection: a certain one is set aside (or only told, when the
// person chose so); a doubtful one, or one in a file of an installed package, is only told. The
// move checks that the file at the path is still the one the engine read.

#include <string>

#include "commands/guard/guard.h"
#include "commands/guard/notices.h"
#include "platform/file_version.h"

namespace brivantor {

struct DetectionHandled {
  DetectionOutcome outcome = DetectionOutcome::LeftInPlace;
  std::string detail;    // the failure, or the package
  std::string entry_id;  // the quarantine entry, when set aside
};

DetectionHandled handle_detection(const std::string& path, const std::string& threat,
                                  const platform::FileVersion& scanned, GuardAction action);

// The history's word for an outcome ("quarantined", "notified", ...).
const char* detection_history_action(DetectionOutcome outcome);

}  // namespace brivantor
