#include "commands/history/history_commands.h"

#include "commands/history/history_export.h"
#include "commands/history/history_reader.h"
#include "core/json.h"
#include "platform/user_records.h"

namespace brivantor {

Answer get_history(std::optional<std::uint32_t> offset, std::optional<std::uint32_t> count,
                   const std::optional<std::string>& kind) {
  const HistoryPage page = history_page(read_history(), offset.value_or(0),
                                        count.value_or(kDefaultHistoryPage), kind.value_or(""));
  Json records = Json::array();
  for (const HistoryRecord& record : page.records) records.push_back(to_json(record));
  return Answer::ok(Json{{"total", page.total}, {"records", std::move(records)}});
}

Answer clear_history_answer() {
  const Status cleared = clear_history();
  if (!cleared)
    return Answer::fail(ErrorCode::Failed, "Impossible d'effacer l'historique: " + cleared.error());
  return Answer::ok(true);
}

Answer export_history(const std::string& format, const std::string& path) {
  const auto records = read_history();
  const std::string text = format == "csv" ? history_csv(records) : history_json(records);
  const Status written = platform::write_new_file(path, text);
  if (!written) {
    return Answer::fail(
        ErrorCode::WriteFailed,
        "Impossible d'exporter l'historique vers " + escape_path(path) + ": " + written.error(),
        {escape_path(path), written.error()});
  }
  return Answer::ok(Json{{"path", escape_path(path)}, {"records", records.size()}});
}

}  // namespace brivantor
