#pragma once

// Every command that scans, cleans, deletes, quarantines, restores or allows writes one history
// record when it ends, whichever front end called it. Its row in the command table says so: it is
// built by recorded(), with the record's kind and a function that reads the call's own result into
// the record. with_history() then makes those rows append their records.

#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/history/history_log.h"
#include "core/command_surface.h"

namespace brivantor {

// Who the command line is: "command line", unless BRIVANTOR_RUN_BY names "schedule" or "guard"
// (what the unattended runs set for the very same command line).
std::string command_line_starter();

// A call's result as its answer: an answer as it is, JSON as the result, any other result as its
// to_json(). An area whose result is written another way gives its own to_answer().
inline Answer to_answer(Answer answer) { return answer; }
inline Answer to_answer(Json value) { return Answer::ok(std::move(value)); }
template <typename Result>
requires requires(const Result& result) { to_json(result); }
Answer to_answer(const Result& result) { return Answer::ok(to_json(result)); }

// The record holds nothing of a call that answered an error but the error itself.
inline bool worth_recording(const Answer& answer) { return answer.is_ok(); }
template <typename Result>
bool worth_recording(const Result&) {
  return true;
}

// A row whose calls the history keeps as `kind` records: `run(args, window)` does the work and
// gives its result, `record(args, result, record)` fills the record from that same result before
// it becomes the answer.
template <typename Run, typename Record>
Command recorded(std::string name, std::vector<ArgSpec> args, HistoryKind kind, Run run,
                 Record record) {
  Command row{std::move(name), std::move(args), {}};
  row.history = kind;
  row.recording = [run = std::move(run), record = std::move(record)](
                      const Args& call_args, EventSink& window, HistoryRecord& out) -> Answer {
    auto result = run(call_args, window);
    if (worth_recording(result)) record(call_args, std::as_const(result), out);
    return to_answer(std::move(result));
  };
  row.body = [recording = row.recording](const Args& call_args, EventSink& window) {
    HistoryRecord unkept;
    return recording(call_args, window, unkept);
  };
  return row;
}

// The record of one call, before its answer fills it: its kind, command and the roots its
// arguments name.
HistoryRecord record_of_call(const Command& row, const Args& args);

// Makes the rows of `table` that have a history kind append their record at each call, marked as
// started by `who`.
std::vector<Command> with_history(std::vector<Command> table, std::string who);

}  // namespace brivantor
