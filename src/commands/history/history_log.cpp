#include "commands/history/history_log.h"

#include <chrono>

#include "core/console.h"
#include "platform/path_separator.h"
#include "platform/user_records.h"

namespace brivantor {
namespace {

Json detections_json(const std::vector<HistoryDetection>& detections) {
  Json list = Json::array();
  for (const auto& detection : detections)
    list.push_back(Json{{"name", detection.name}, {"path", detection.path}});
  return list;
}

Json actions_json(const std::vector<HistoryAction>& actions) {
  Json list = Json::array();
  for (const auto& action : actions) {
    Json row{{"action", action.action}, {"path", action.path}, {"outcome", action.outcome}};
    row["error"] = action.error.empty() ? Json(nullptr) : Json(action.error);
    list.push_back(std::move(row));
  }
  return list;
}

std::string text_at(const Json& value, const char* key) {
  const auto found = value.find(key);
  return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::uint64_t count_at(const Json& value, const char* key) {
  const auto found = value.find(key);
  return found != value.end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
}

std::vector<std::string> texts_at(const Json& value, const char* key) {
  std::vector<std::string> texts;
  const auto found = value.find(key);
  if (found == value.end() || !found->is_array()) return texts;
  for (const Json& item : *found) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

const Json* list_at(const Json& value, const char* key) {
  const auto found = value.find(key);
  return found != value.end() && found->is_array() ? &*found : nullptr;
}

}  // namespace

Json to_json(const HistoryRecord& record) {
  return Json{{"started", record.started},
              {"ended", record.ended},
              {"kind", record.kind},
              {"who", record.who},
              {"command", record.command},
              {"roots", record.roots},
              {"files", record.files},
              {"bytes", record.bytes},
              {"detections", detections_json(record.detections)},
              {"actions", actions_json(record.actions)},
              {"errors", record.errors}};
}

std::optional<HistoryRecord> history_record_of(const Json& value) {
  if (!value.is_object() || text_at(value, "kind").empty() || text_at(value, "started").empty())
    return std::nullopt;
  HistoryRecord record{text_at(value, "started"),
                       text_at(value, "ended"),
                       text_at(value, "kind"),
                       text_at(value, "who"),
                       text_at(value, "command"),
                       texts_at(value, "roots"),
                       count_at(value, "files"),
                       count_at(value, "bytes"),
                       {},
                       {},
                       {}};
  if (const Json* list = list_at(value, "detections")) {
    for (const Json& item : *list) {
      if (item.is_object())
        record.detections.push_back({text_at(item, "name"), text_at(item, "path")});
    }
  }
  if (const Json* list = list_at(value, "actions")) {
    for (const Json& item : *list) {
      if (item.is_object()) {
        record.actions.push_back({text_at(item, "action"), text_at(item, "path"),
                                  text_at(item, "outcome"), text_at(item, "error")});
      }
    }
  }
  record.errors = texts_at(value, "errors");
  return record;
}

std::string history_now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now - seconds);
  return rfc3339_utc(seconds.count(), static_cast<std::uint32_t>(millis.count()) * 1000000u);
}

std::optional<std::string> history_file() {
  const auto folder = platform::program_state_folder();
  if (!folder) return std::nullopt;
  return *folder + platform::kPathSeparator + "history.jsonl";
}

Status append_history(const HistoryRecord& record) {
  const auto file = history_file();
  if (!file) return Status::failure("no folder for the history");
  // One line: json_text never writes a raw newline (those in paths are escaped).
  const Status written =
      platform::append_user_file(*file, json_text(to_json(record)) + "\n", kHistoryRotateBytes);
  if (!written) console::error("✗ History not written: " + written.error());
  return written;
}

}  // namespace brivantor
