#pragma once

// What a running guard really watches, published beside its lock so that `guard --status` and
// Settings say it as it is: each folder chosen, and the folder watched for it, or none while it
// waits for the folder to exist again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace brivantor {

struct WatchedFolder {
  std::string chosen;                   // as the settings name it
  std::optional<std::string> watching;  // the real folder watched; none while waiting
};

Json watched_json(const std::vector<WatchedFolder>& folders);

// The published text of the guard `pid`, and back; nothing when the text is damaged or was
// written by another process than `pid` (a guard that ended and left it behind).
std::string guard_status_text(long pid, const std::vector<WatchedFolder>& folders);
std::optional<std::vector<WatchedFolder>> parse_guard_status(std::string_view text, long pid);

// Writes this guard's status; a failure is said on the console and the guard goes on.
void publish_guard_status(const std::vector<WatchedFolder>& folders);
// What the guard `pid` published.
std::optional<std::vector<WatchedFolder>> read_guard_status(long pid);

}  // namespace brivantor
