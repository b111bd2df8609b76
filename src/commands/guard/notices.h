#pragma once

// What unattended runs (the guard, scheduled runs) tell the person, in their language, and the
// one way it is told: a desktop notification, else a line on stderr.

#include <cstdint>
#include <optional>
#include <string>

#include "core/locale_language.h"
#include "platform/notifications.h"

namespace brivantor {

// The language of this process's locale (core/locale_language.h).
Language notice_language();

enum class DetectionOutcome { Quarantined, LeftInPlace, QuarantineFailed };

platform::Notification detection_notice(Language language, const std::string& path,
                                        const std::string& threat, DetectionOutcome outcome,
                                        const std::string& failure = {});
platform::Notification guard_stopped_notice(Language language, const std::string& reason);

enum class ScheduledJob { Scan, Clean };
// `exit_code` as the command line ends: 0 done and clean, 1 something found, other an error.
platform::Notification scheduled_result_notice(Language language, ScheduledJob job, int exit_code);

// Shows `notice`; without a notification service writes it to stderr instead. The server's id
// when one was shown.
std::optional<std::uint32_t> tell(const platform::Notification& notice);

}  // namespace brivantor
