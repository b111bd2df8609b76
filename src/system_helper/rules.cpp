#include "system_helper/rules.h"

#include <algorithm>
#include <sstream>

namespace brivantor::system_helper {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool all_hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

std::uint64_t hex_value(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return value;
}

bool is_snap_name(std::string_view name) {
  return !name.empty() && name.size() <= 64 && name.front() != '-' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
         });
}

bool older_first(const ArchivedJournal& a, const ArchivedJournal& b) {
  if (!a.seqnum_id.empty() && a.seqnum_id == b.seqnum_id) return a.seqnum < b.seqnum;
  if (a.realtime != b.realtime) return a.realtime < b.realtime;
  return a.name < b.name;
}

}  // namespace

bool is_package_file(std::string_view name) { return name.size() > 4 && ends_with(name, ".deb"); }

bool is_rotated_log(std::string_view name) {
  for (std::string_view end : {".gz", ".xz", ".old"}) {
    if (name.size() > end.size() && ends_with(name, end)) return true;
  }
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string_view number = name.substr(dot + 1);
  return number.size() <= 4 &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool older_than_a_day(std::int64_t modified, std::int64_t now) {
  return modified <= now - kDaySeconds;
}

std::optional<ArchivedJournal> archived_journal(std::string_view name, std::uint64_t usage) {
  ArchivedJournal file{std::string(name), usage, 0, "", 0};
  if (ends_with(name, ".journal")) {
    // x@<seqnum id>-<seqnum>-<realtime>.journal
    const std::size_t q = name.size() - 8;
    if (q < 1 + 32 + 1 + 16 + 1 + 16) return std::nullopt;
    const std::string_view tail =
        name.substr(q - 16 - 1 - 16 - 1 - 32 - 1, 1 + 32 + 1 + 16 + 1 + 16);
    if (tail[0] != '@' || tail[33] != '-' || tail[50] != '-') return std::nullopt;
    const auto id = tail.substr(1, 32), seqnum = tail.substr(34, 16),
               realtime = tail.substr(51, 16);
    if (!all_hex(id) || !all_hex(seqnum) || !all_hex(realtime)) return std::nullopt;
    file.seqnum_id = std::string(id);
    file.seqnum = hex_value(seqnum);
    file.realtime = hex_value(realtime);
    return file;
  }
  if (ends_with(name, ".journal~")) {
    // x@<realtime>-<random>.journal~
    const std::size_t q = name.size() - 9;
    if (q < 1 + 16 + 1 + 16) return std::nullopt;
    const std::string_view tail = name.substr(q - 16 - 1 - 16 - 1, 1 + 16 + 1 + 16);
    if (tail[0] != '@' || tail[17] != '-') return std::nullopt;
    const auto realtime = tail.substr(1, 16), random = tail.substr(18, 16);
    if (!all_hex(realtime) || !all_hex(random)) return std::nullopt;
    file.realtime = hex_value(realtime);
    return file;
  }
  return std::nullopt;
}

std::vector<ArchivedJournal> journal_vacuum(std::vector<ArchivedJournal> files,
                                            std::uint64_t active_usage, std::uint64_t max_use,
                                            std::uint64_t oldest) {
  std::sort(files.begin(), files.end(), older_first);
  std::uint64_t sum = active_usage;
  for (const auto& file : files) sum += file.usage;
  std::vector<ArchivedJournal> removed;
  for (const auto& file : files) {
    const bool young_enough = oldest == 0 || file.realtime >= oldest;
    const bool small_enough = max_use == 0 || sum <= max_use;
    if (young_enough && small_enough) break;
    removed.push_back(file);
    sum -= file.usage;
  }
  return removed;
}

std::vector<SnapRevision> disabled_snap_revisions(std::string_view listing) {
  std::vector<SnapRevision> revisions;
  std::istringstream lines{std::string(listing)};
  std::string line;
  bool header = true;
  while (std::getline(lines, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::istringstream words(line);
    std::vector<std::string> columns;
    for (std::string word; words >> word;) columns.push_back(word);
    if (columns.size() < 4) continue;
    const std::string& notes = columns.back();
    bool disabled = false;
    std::istringstream flags(notes);
    for (std::string flag; std::getline(flags, flag, ',');) disabled |= flag == "disabled";
    if (!disabled || !is_snap_name(columns[0]) || !parse_count(columns[2], 1ULL << 40)) continue;
    revisions.push_back({columns[0], columns[2]});
  }
  return revisions;
}

std::optional<std::uint64_t> parse_count(std::string_view text, std::uint64_t limit) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

}  // namespace brivantor::system_helper
