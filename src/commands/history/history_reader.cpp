#include "commands/history/history_reader.h"

#include "core/console.h"
#include "core/json_reader.h"
#include "platform/user_records.h"

namespace brivantor {
namespace {

// The rotated file may hold one record past the bound; anything far larger is not ours.
constexpr std::uint64_t kLargestHistoryFile = 4 * kHistoryRotateBytes;

void read_into(const std::string& path, std::vector<HistoryRecord>& records) {
  const platform::UserFile file = platform::read_user_file(path, kLargestHistoryFile);
  if (file.state == platform::UserFileState::NotOwned) {
    console::error("⚠ History " + path +
                   " is not yours alone (owned or writable by someone "
                   "else); ignored");
  }
  if (file.state != platform::UserFileState::Read) return;
  for (HistoryRecord& record : history_records_in(file.content))
    records.push_back(std::move(record));
}

}  // namespace

std::vector<HistoryRecord> history_records_in(std::string_view text) {
  std::vector<HistoryRecord> records;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty()) continue;
    const JsonRead read = read_json(line, {}, 16);
    if (!read.value) continue;
    if (auto record = history_record_of(*read.value)) records.push_back(std::move(*record));
  }
  return records;
}

std::vector<HistoryRecord> read_history() {
  std::vector<HistoryRecord> records;
  const auto file = history_file();
  if (!file) return records;
  read_into(*file + ".1", records);
  read_into(*file, records);
  return records;
}

HistoryPage history_page(const std::vector<HistoryRecord>& oldest_first, std::size_t offset,
                         std::size_t count, std::string_view kind) {
  HistoryPage page;
  for (auto it = oldest_first.rbegin(); it != oldest_first.rend(); ++it) {
    if (!kind.empty() && it->kind != kind) continue;
    if (page.total >= offset && page.records.size() < count) page.records.push_back(*it);
    ++page.total;
  }
  return page;
}

Status clear_history() {
  const auto file = history_file();
  if (!file) return {};
  const Status older = platform::remove_user_file(*file + ".1");
  const Status current = platform::remove_user_file(*file);
  return !current ? current : older;
}

}  // namespace brivantor
