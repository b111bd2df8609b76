#include "commands/guard/guard_history.h"

#include <string>

namespace brivantor {
namespace {

std::string text_at(const Json& value, const char* key) {
  const auto found = value.find(key);
  return found != value.end() && found->is_string() ? found->get<std::string>() : "";
}

}  // namespace

HistoryRecord guard_history_record(const Json& event, const std::string& now) {
  HistoryRecord record;
  record.started = now;
  record.ended = now;
  record.who = std::string(kByGuard);
  record.command = "guard";
  const std::string error = text_at(event, "error");
  if (!error.empty()) record.errors.push_back(error);
  if (text_at(event, "kind") != "detection") {
    // A guard that could not start or had to stop: a run that scanned nothing.
    record.kind = "scan";
    return record;
  }
  const std::string path = text_at(event, "path");
  const std::string action = text_at(event, "action");
  record.kind = action == "notified" ? "scan" : "quarantine";
  record.roots = {path};
  record.files = 1;
  record.detections.push_back({text_at(event, "threat"), path});
  if (action == "quarantined") {
    record.actions.push_back({"quarantine", path, "done", ""});
  } else if (action == "quarantine_failed" || action == "moved_away") {
    record.actions.push_back({"quarantine", path, "failed", error});
  } else {
    record.actions.push_back({"notify", path, "done", ""});
  }
  return record;
}

}  // namespace brivantor
