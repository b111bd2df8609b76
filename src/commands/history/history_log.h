#pragma once

// The history: one record per scan, clean, quarantine, restore, deletion or allowance, whoever
// started it, appended to $XDG_STATE_HOME/brivantor/history.jsonl one line at a time. Anything
// that runs work on the person's files writes its record through append_history().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "core/history_record.h"
#include "core/json.h"

namespace brivantor {

// Who started a run, as the record says it.
inline constexpr std::string_view kByWindow = "window";
inline constexpr std::string_view kByCommandLine = "command line";
inline constexpr std::string_view kBySchedule = "schedule";
inline constexpr std::string_view kByGuard = "guard";

// Past this size the file is renamed history.jsonl.1 (replacing an older one) and started anew.
inline constexpr std::uint64_t kHistoryRotateBytes = 10 * 1024 * 1024;

Json to_json(const HistoryRecord& record);
// Nothing when `value` is not a record (a torn or foreign line).
std::optional<HistoryRecord> history_record_of(const Json& value);

// The current time as RFC 3339 text, for `started` and `ended`.
std::string history_now();

std::optional<std::string> history_file();

// Appends the record as one line with one write; a failure is reported on the console too, and
// never stops the work it describes.
Status append_history(const HistoryRecord& record);

}  // namespace brivantor
