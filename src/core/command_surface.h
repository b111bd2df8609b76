#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/answer.h"
#include "core/args.h"
#include "core/events.h"
#include "core/history_record.h"
#include "core/json.h"
#include "core/runtime.h"

namespace brivantor {

using CommandBody = std::function<Answer(const Args& args, EventSink& window)>;
// A body that also fills the history's record of the call from what the call itself did.
using RecordingBody =
    std::function<Answer(const Args& args, EventSink& window, HistoryRecord& record)>;

// One row of the command table: the only place that knows a command's name.
struct Command {
  std::string name;
  std::vector<ArgSpec> args;
  CommandBody body;
  // Trivial commands answered at once on the receiving thread instead of as a task.
  bool answered_at_once = false;
  // Rows whose calls the history keeps: the record's kind, and the body that fills it. `body` runs
  // `recording` too, and the front ends' table keeps its records (with_history()).
  HistoryKind history = HistoryKind::None;
  RecordingBody recording = {};
};

// Takes the answer by value so that a large result is moved, never copied, on its way out.
using Reply = std::function<void(Answer)>;

class CommandSurface {
 public:
  CommandSurface(std::vector<Command> table, Runtime& runtime);

  // Dispatches one call; `reply` runs exactly once, on the receiving thread for unknown names and
  // trivial commands, otherwise on a runtime worker when the task ends. `window` must outlive the
  // call.
  void call(std::string_view name, Json args, EventSink& window, Reply reply) const;

  const std::vector<Command>& table() const { return table_; }

 private:
  std::vector<Command> table_;
  Runtime& runtime_;
};

// Decodes and runs one command on the calling thread; failures become error answers.
Answer run_command(const Command& command, const Json& args, EventSink& window);

}  // namespace brivantor
