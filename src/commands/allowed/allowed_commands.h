#pragma once

// The allowed detections' commands: what the malware screen, Settings and `brivantor allow` use.

#include <optional>
#include <string>

#include "core/answer.h"

namespace brivantor {

// {"allowed": [...], "warning": text or null}.
Answer get_allowed();
// Allows the present content of the file for the detection `name` (absent: any detection).
Answer allow_detection(const std::string& path, const std::optional<std::string>& name);
Answer remove_allowed(const std::string& sha256);
// Allows the quarantined content under its detection's name, then restores it; when the restore
// fails the allowance is taken back. Answers as restore_quarantined.
Answer restore_and_allow(const std::string& id, const std::optional<std::string>& target_path);

}  // namespace brivantor
