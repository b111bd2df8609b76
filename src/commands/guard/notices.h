#pragma once

// What unattended runs (the guard, scheduled runs) tell the person, in their language, and the
// one way it is told: a desktop notification, else a line on stderr.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/locale_language.h"
#include "platform/notifications.h"

namespace brivantor {

// The language of this process's locale (core/locale_language.h).
Language notice_language();

enum class DetectionOutcome {
  Quarantined,
  LeftInPlace,       // the person chose notify only
  QuarantineFailed,  // `detail`: why
  MovedAway,         // the file scanned was gone from its name before it could be moved
  Doubtful,          // a heuristic finding: told, never moved
  Packaged,          // `detail`: the installed package the file belongs to; told, never moved
};

platform::Notification detection_notice(Language language, const std::string& path,
                                        const std::string& threat, DetectionOutcome outcome,
                                        const std::string& detail = {});

// "belongs to the package X: likely a false alarm", in the person's language.
std::string packaged_mark(Language language, const std::string& package);
std::string doubtful_mark(Language language);
platform::Notification guard_stopped_notice(Language language, const std::string& reason);

enum class ScheduledJob { Scan, Clean };

// What a scheduled scan did with its finds, for the notice that ends it.
struct ScheduledFinds {
  std::size_t quarantined = 0;
  std::size_t not_moved = 0;  // failed, or moved before they could be
  // One line per find left in place: "PATH: THREAT" and why (doubtful, the package).
  std::vector<std::string> left_in_place;
};

// `exit_code` as the command line ends: 0 done and clean, 1 something found, other an error.
platform::Notification scheduled_result_notice(Language language, ScheduledJob job, int exit_code,
                                               const std::optional<ScheduledFinds>& finds = {});

// Shows `notice`; without a notification service writes it to stderr instead. The server's id
// when one was shown.
std::optional<std::uint32_t> tell(const platform::Notification& notice);

}  // namespace brivantor
