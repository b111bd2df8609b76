#include "cli/history_table.h"

#include "cli/text_table.h"

namespace brivantor::cli {
namespace {

// "2026-12-13T18:41:49.670088240Z" -> "2026-12-13 18:41:49", as the quarantine's list shows it.
std::string short_time(const std::string& stamp) {
  if (stamp.size() < 19 || stamp[10] != 'T') return printable(stamp);
  return stamp.substr(0, 10) + " " + stamp.substr(11, 8);
}

// The folders a run worked in; for a run on named files, the first file and how many more.
std::string place_of(const HistoryRecord& record) {
  std::string place;
  for (const std::string& root : record.roots) place += (place.empty() ? "" : ", ") + root;
  if (place.empty() && !record.actions.empty()) {
    place = record.actions.front().path;
    if (record.actions.size() > 1) place += " (+" + std::to_string(record.actions.size() - 1) + ")";
  }
  return place.empty() ? "-" : printable(place);
}

// Actions that did not succeed are the ones a person looks for.
std::string failed_of(const HistoryRecord& record) {
  std::size_t failed = record.errors.size();
  for (const HistoryAction& action : record.actions) failed += action.outcome == "failed";
  return std::to_string(failed);
}

}  // namespace

std::vector<std::string> history_table(const std::vector<HistoryRecord>& oldest_first) {
  if (oldest_first.empty()) return {};
  std::vector<std::vector<std::string>> rows;
  for (auto record = oldest_first.rbegin(); record != oldest_first.rend(); ++record) {
    rows.push_back({short_time(record->started), printable(record->kind), printable(record->who),
                    std::to_string(record->files), human_size(record->bytes),
                    std::to_string(record->detections.size()), failed_of(*record),
                    place_of(*record)});
  }
  return aligned_table({"STARTED", "KIND", "BY", "FILES", "SIZE", "FOUND", "FAILED", "WHERE"}, rows,
                       {Align::Left, Align::Left, Align::Left, Align::Right, Align::Right,
                        Align::Right, Align::Right, Align::Left});
}

}  // namespace brivantor::cli
