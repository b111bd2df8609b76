#include "commands/history/history_recorder.h"

#include <array>
#include <memory>
#include <utility>

#include "commands/keep/keep_list.h"
#include "core/json_reader.h"
#include "platform/folders.h"
#include "platform/named_file.h"

namespace brivantor {
namespace {

// Detections and errors kept in one record; a scan of a whole disk with thousands of unreadable
// files would otherwise write a line of megabytes.
constexpr std::size_t kMostListed = 1000;

struct RecordedCommand {
  std::string_view command;
  std::string_view kind;
};

constexpr std::array kRecorded = {
    RecordedCommand{"scan_for_cleaning_cmd", "scan"},
    RecordedCommand{"clamav_scan_directory_cmd", "scan"},
    RecordedCommand{"clamav_scan_file_cmd", "scan"},
    RecordedCommand{"scan_for_malware_cmd", "scan"},
    RecordedCommand{"scan_for_malware_with_progress_cmd", "scan"},
    RecordedCommand{"scan_for_junk_cmd", "scan"},
    RecordedCommand{"clean_category_cmd", "clean"},
    RecordedCommand{"clean_temp_files_cmd", "clean"},
    RecordedCommand{"clean_browser_cache_cmd", "clean"},
    RecordedCommand{"clean_log_files_cmd", "clean"},
    RecordedCommand{"clean_app_cache_cmd", "clean"},
    RecordedCommand{"delete_files_cmd", "delete"},
    RecordedCommand{"delete_quarantined_cmd", "delete"},
    RecordedCommand{"move_to_trash_cmd", "delete"},
    RecordedCommand{"resolve_duplicates_cmd", "delete"},
    RecordedCommand{"quarantine_files_cmd", "quarantine"},
    RecordedCommand{"restore_quarantined_cmd", "restore"},
    RecordedCommand{"allow_detection_cmd", "allow"},
};

const Json& at(const Json& value, const char* key) {
  static const Json kNull;
  if (!value.is_object()) return kNull;
  const auto found = value.find(key);
  return found == value.end() ? kNull : *found;
}

std::string text(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }
std::uint64_t count(const Json& value) {
  return value.is_number_unsigned() ? value.get<std::uint64_t>() : 0;
}

template <typename T>
void push_bounded(std::vector<T>& list, T item) {
  if (list.size() < kMostListed) list.push_back(std::move(item));
}

// The leading figures of the cleaning scan's answer, read from its first bytes: the answer is
// written straight from its records and may hold a hundred thousand files.
Json cleaning_scan_head(const Answer& answer) {
  std::string head;
  answer.write_json([&head](std::string_view piece) {
    if (head.size() < 256) head.append(piece.substr(0, 256 - head.size()));
  });
  const auto comma = head.find(",\"categories\"");
  if (comma == std::string::npos) return Json();
  const JsonRead read = read_json(head.substr(0, comma) + "}");
  return read.value ? *read.value : Json();
}

void add_signature_results(const Json& results, HistoryRecord& record) {
  if (!results.is_array()) return;
  for (const Json& result : results) {
    if (at(result, "is_infected").is_boolean() && at(result, "is_infected").get<bool>()) {
      push_bounded(record.detections, {text(at(result, "virus_name")), text(at(result, "path"))});
    } else if (at(result, "allowed").is_boolean() && at(result, "allowed").get<bool>()) {
      push_bounded(record.actions, {"allowed", text(at(result, "path")), "not counted",
                                    text(at(result, "virus_name"))});
    } else if (at(result, "error").is_string()) {
      push_bounded(record.errors, text(at(result, "path")) + ": " + text(at(result, "error")));
    }
  }
}

void add_heuristic_findings(const Json& findings, HistoryRecord& record) {
  if (!findings.is_array()) return;
  for (const Json& finding : findings) {
    push_bounded(record.detections, {text(at(finding, "threat_type")), text(at(finding, "path"))});
  }
}

void add_named_outcomes(const Json& paths, std::string_view action, HistoryRecord& record) {
  if (!paths.is_array()) return;
  for (const Json& path : paths) {
    const std::string shown = text(path);
    const std::string bytes = unescape_path(shown);
    const char* outcome = is_kept(bytes)                        ? "kept"
                          : !platform::named_file_exists(bytes) ? "done"
                                                                : "failed";
    push_bounded(record.actions, {std::string(action), shown, outcome, ""});
  }
}

void add_quarantine_moves(const Json& answer, HistoryRecord& record) {
  for (const Json& moved : at(answer, "quarantined")) {
    push_bounded(record.actions, {"quarantine", text(at(moved, "original_path")), "done", ""});
    push_bounded(record.detections, {text(at(moved, "reason")), text(at(moved, "original_path"))});
    record.bytes += count(at(moved, "size"));
    ++record.files;
  }
  for (const Json& failed : at(answer, "failed")) {
    push_bounded(record.actions,
                 {"quarantine", text(at(failed, "path")), "failed", text(at(failed, "error"))});
  }
}

// Each file a duplicate group acted on, with what happened to it (trashed, deleted, linked,
// changed since the search and left alone, failed).
void add_duplicate_outcomes(const Json& answer, HistoryRecord& record) {
  record.bytes = count(at(answer, "freed"));
  for (const Json& group : at(answer, "groups")) {
    for (const Json& file : at(group, "files")) {
      const std::string outcome = text(at(file, "outcome"));
      const bool done = outcome == "trashed" || outcome == "deleted" || outcome == "linked";
      if (done) ++record.files;
      push_bounded(record.actions, {text(at(group, "action")), text(at(file, "path")),
                                    done ? "done" : outcome, text(at(file, "error"))});
    }
  }
}

void add_answer(std::string_view command, const Json& args, const Answer& answer,
                const Json& summary, HistoryRecord& record) {
  if (command == "scan_for_cleaning_cmd") {
    const Json head = cleaning_scan_head(answer);
    record.files = count(at(head, "total_files"));
    record.bytes = count(at(head, "total_space"));
    return;
  }
  const Json& value = answer.value();
  if (command == "clamav_scan_directory_cmd" || command == "clamav_scan_file_cmd") {
    add_signature_results(command == "clamav_scan_file_cmd" ? Json::array({value}) : value, record);
    record.files = command == "clamav_scan_file_cmd" ? 1 : count(at(summary, "files_scanned"));
  } else if (command.starts_with("scan_for_malware")) {
    add_heuristic_findings(value, record);
    record.files = value.is_array() ? value.size() : 0;
  } else if (command == "scan_for_junk_cmd") {
    record.files = at(value, "junk_files").is_array() ? at(value, "junk_files").size() : 0;
    record.bytes = count(at(value, "total_junk_size"));
  } else if (command.starts_with("clean_")) {
    record.files = count(at(value, "files_deleted"));
    record.bytes = count(at(value, "space_freed"));
    if (!text(at(args, "category")).empty()) record.roots = {text(at(args, "category"))};
    if (record.roots.empty()) record.roots = {text(at(value, "operation"))};
  } else if (command == "delete_files_cmd") {
    record.files = count(at(value, "deleted"));
    record.bytes = count(at(value, "freed"));
    add_named_outcomes(at(args, "paths"), "delete", record);
  } else if (command == "move_to_trash_cmd") {
    record.files = count(at(value, "trashed"));
    record.bytes = count(at(value, "size"));
    add_named_outcomes(at(args, "paths"), "trash", record);
  } else if (command == "resolve_duplicates_cmd") {
    add_duplicate_outcomes(value, record);
  } else if (command == "quarantine_files_cmd") {
    add_quarantine_moves(value, record);
  } else if (command == "restore_quarantined_cmd") {
    record.files = 1;
    push_bounded(record.actions, {"restore", text(at(value, "path")), "done", ""});
  } else if (command == "delete_quarantined_cmd") {
    for (const Json& id : at(value, "deleted"))
      push_bounded(record.actions, {"delete", text(id), "done", ""});
    for (const Json& failed : at(value, "failed")) {
      push_bounded(record.actions,
                   {"delete", text(at(failed, "id")), "failed", text(at(failed, "error"))});
    }
    record.files = at(value, "deleted").is_array() ? at(value, "deleted").size() : 0;
  } else if (command == "allow_detection_cmd") {
    record.files = 1;
    record.bytes = count(at(value, "size"));
    push_bounded(record.actions, {"allow", text(at(value, "path")), "done", ""});
    push_bounded(record.detections, {text(at(value, "name")), text(at(value, "path"))});
  }
}

std::vector<std::string> roots_of(const Json& args) {
  std::vector<std::string> roots;
  for (const char* key : {"rootPath", "path", "filePath"}) {
    if (at(args, key).is_string()) roots.push_back(text(at(args, key)));
  }
  if (at(args, "id").is_string()) roots.push_back(text(at(args, "id")));
  return roots;
}

// Forwards every event and keeps the payload of a folder scan's summary.
class SummaryWatch final : public EventSink {
 public:
  explicit SummaryWatch(EventSink& window) : window_(window) {}
  void send(std::string_view name, const Json& payload) override {
    if (name == "clamav-scan-summary") summary_ = payload;
    window_.send(name, payload);
  }
  const Json& summary() const { return summary_; }

 private:
  EventSink& window_;
  Json summary_;
};

// The call's arguments as answers write them (paths as path text).
Json args_json(const Args& args, const std::vector<ArgSpec>& specs) {
  Json out = Json::object();
  for (const ArgSpec& spec : specs) {
    switch (spec.type) {
      case ArgType::Text:
      case ArgType::Path:
        if (auto value = args.optional_text(spec.key)) {
          out[spec.key] = spec.type == ArgType::Path ? escape_path(*value) : *value;
        }
        break;
      case ArgType::TextList:
      case ArgType::PathList:
        if (auto values = args.optional_texts(spec.key)) {
          Json list = Json::array();
          for (const std::string& value : *values)
            list.push_back(spec.type == ArgType::PathList ? escape_path(value) : value);
          out[spec.key] = std::move(list);
        }
        break;
      case ArgType::U32:
        if (auto value = args.optional_u32(spec.key)) out[spec.key] = *value;
        break;
      case ArgType::Boolean:
        if (auto value = args.optional_boolean(spec.key)) out[spec.key] = *value;
        break;
      case ArgType::RecordList:
        // Lists of records (the duplicate groups to act on) are told by the answer's outcomes.
        break;
    }
  }
  return out;
}

}  // namespace

std::string command_line_starter() {
  bool invalid = false;
  const auto named = platform::environment_folder("BRIVANTOR_RUN_BY", invalid);
  if (named && (*named == kBySchedule || *named == kByGuard)) return *named;
  return std::string(kByCommandLine);
}

std::string_view recorded_kind(std::string_view command) {
  for (const RecordedCommand& row : kRecorded) {
    if (row.command == command) return row.kind;
  }
  return {};
}

HistoryRecord record_of_call(std::string_view command, const Json& args, const Answer& answer,
                             const Json& summary) {
  HistoryRecord record;
  record.kind = std::string(recorded_kind(command));
  record.command = std::string(command);
  record.roots = roots_of(args);
  if (!answer.is_ok()) {
    record.errors.push_back(answer.error());
    return record;
  }
  add_answer(command, args, answer, summary, record);
  return record;
}

std::vector<Command> with_history(std::vector<Command> table, std::string who) {
  for (Command& row : table) {
    if (recorded_kind(row.name).empty()) continue;
    row.body = [name = row.name, specs = row.args, body = std::move(row.body), who](
                   const Args& args, EventSink& window) {
      const std::string started = history_now();
      SummaryWatch watch(window);
      Answer answer = body(args, watch);
      HistoryRecord record = record_of_call(name, args_json(args, specs), answer, watch.summary());
      record.started = started;
      record.ended = history_now();
      record.who = who;
      append_history(record);
      return answer;
    };
  }
  return table;
}

}  // namespace brivantor
