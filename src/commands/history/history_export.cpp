#include "commands/history/history_export.h"

namespace brivantor {
namespace {

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : "\n") + text;
  return out;
}

std::string detections_text(const std::vector<HistoryDetection>& detections) {
  std::vector<std::string> lines;
  for (const auto& detection : detections) lines.push_back(detection.name + ": " + detection.path);
  return joined(lines);
}

std::string actions_text(const std::vector<HistoryAction>& actions) {
  std::vector<std::string> lines;
  for (const auto& action : actions) {
    lines.push_back(action.action + " " + action.outcome + ": " + action.path +
                    (action.error.empty() ? "" : " (" + action.error + ")"));
  }
  return joined(lines);
}

bool runs_as_formula(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                           text[0] == '\t' || text[0] == '\r');
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string out = "\"";
  if (runs_as_formula(text)) out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string history_csv(const std::vector<HistoryRecord>& records) {
  // CRLF between rows, as RFC 4180 and spreadsheets expect; line breaks inside quotes stay LF.
  std::string out =
      "started,ended,kind,who,command,roots,files,bytes,detections,actions,errors\r\n";
  for (const HistoryRecord& record : records) {
    out += csv_field(record.started) + ',' + csv_field(record.ended) + ',' +
           csv_field(record.kind) + ',' + csv_field(record.who) + ',' + csv_field(record.command) +
           ',' + csv_field(joined(record.roots)) + ',' + std::to_string(record.files) + ',' +
           std::to_string(record.bytes) + ',' + csv_field(detections_text(record.detections)) +
           ',' + csv_field(actions_text(record.actions)) + ',' + csv_field(joined(record.errors)) +
           "\r\n";
  }
  return out;
}

std::string history_json(const std::vector<HistoryRecord>& records) {
  Json list = Json::array();
  for (const HistoryRecord& record : records) list.push_back(to_json(record));
  return json_text(list);
}

}  // namespace brivantor
