#pragma once

// What the guard tells the history: a detection (quarantined, or left in place and notified) or
// a guard that stopped on an error, turned into the history's own record.

#include "commands/history/history_log.h"
#include "core/json.h"

namespace brivantor {

HistoryRecord guard_history_record(const Json& event, const std::string& now);

}  // namespace brivantor
