#pragma once

// Every command that scans, cleans, deletes, quarantines, restores or allows writes one history
// record when it ends, whichever front end called it. The commands themselves know nothing of it:
// the table's rows for them are wrapped here, from a table of what each one's record holds.

#include <string>
#include <string_view>
#include <vector>

#include "commands/history/history_log.h"
#include "core/command_surface.h"

namespace brivantor {

// Who the command line is: "command line", unless BRIVANTOR_RUN_BY names "schedule" or "guard"
// (what the unattended runs set for the very same command line).
std::string command_line_starter();

// The kind of record a command writes; empty for commands that write none.
std::string_view recorded_kind(std::string_view command);

// The record of one call, from its arguments, its answer and the summary its events gave.
HistoryRecord record_of_call(std::string_view command, const Json& args, const Answer& answer,
                             const Json& summary);

// Wraps the rows of `table` whose commands write a record, so that each call appends one, marked
// as started by `who`.
std::vector<Command> with_history(std::vector<Command> table, std::string who);

}  // namespace brivantor
