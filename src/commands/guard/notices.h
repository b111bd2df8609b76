#pragma once

// What unattended runs (the guard, scheduled runs) tell the person, in their language, and the
// one way it is told: a desktop notification, else a line on stderr.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/notifications.h"

namespace brivantor {

enum class NoticeLanguage { French, English };

// From the locale variables, as gettext reads them: LANGUAGE, LC_ALL, LC_MESSAGES, LANG; French
// when the first one set names French, English otherwise.
NoticeLanguage notice_language_from(const char* language, const char* lc_all,
                                    const char* lc_messages, const char* lang);
NoticeLanguage notice_language();

enum class DetectionOutcome { Quarantined, LeftInPlace, QuarantineFailed };

platform::Notification detection_notice(NoticeLanguage language, const std::string& path,
                                        const std::string& threat, DetectionOutcome outcome,
                                        const std::string& failure = {});
platform::Notification guard_stopped_notice(NoticeLanguage language, const std::string& reason);

enum class ScheduledJob { Scan, Clean };
// `exit_code` as the command line ends: 0 done and clean, 1 something found, other an error.
platform::Notification scheduled_result_notice(NoticeLanguage language, ScheduledJob job,
                                               int exit_code);

// Shows `notice`; without a notification service writes it to stderr instead. The server's id
// when one was shown.
std::optional<std::uint32_t> tell(const platform::Notification& notice);

}  // namespace brivantor
