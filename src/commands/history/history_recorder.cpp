#include "commands/history/history_recorder.h"

#include <utility>

#include "platform/folders.h"

namespace brivantor {
namespace {

// What a call names: its folder or file (as answers write paths), or the quarantine entry.
std::vector<std::string> roots_of(const Args& args, const std::vector<ArgSpec>& specs) {
  std::vector<std::string> roots;
  for (const std::string_view key : {"rootPath", "path", "filePath", "id"}) {
    for (const ArgSpec& spec : specs) {
      if (spec.key != key || (spec.type != ArgType::Path && spec.type != ArgType::Text)) continue;
      if (auto value = args.optional_text(spec.key))
        roots.push_back(spec.type == ArgType::Path ? escape_path(*value) : *value);
    }
  }
  return roots;
}

}  // namespace

std::string command_line_starter() {
  bool invalid = false;
  const auto named = platform::environment_folder("BRIVANTOR_RUN_BY", invalid);
  if (named && (*named == kBySchedule || *named == kByGuard)) return *named;
  return std::string(kByCommandLine);
}

HistoryRecord record_of_call(const Command& row, const Args& args) {
  HistoryRecord record;
  record.kind = std::string(history_kind_key(row.history));
  record.command = row.name;
  record.roots = roots_of(args, row.args);
  return record;
}

std::vector<Command> with_history(std::vector<Command> table, std::string who) {
  for (Command& row : table) {
    if (row.history == HistoryKind::None) continue;
    row.body = [unwrapped = row, who](const Args& args, EventSink& window) {
      HistoryRecord record = record_of_call(unwrapped, args);
      record.started = history_now();
      Answer answer = unwrapped.recording(args, window, record);
      if (!answer.is_ok()) record.errors.push_back(answer.error());
      record.ended = history_now();
      record.who = who;
      append_history(record);
      return answer;
    };
  }
  return table;
}

}  // namespace brivantor
