#include "commands/disk_analysis/disk_analysis_rules.h"

#include <algorithm>
#include <limits>

#include "core/text.h"

namespace brivantor {

Json to_json(const FileTypeStats& stats) {
  return Json{{"extension", stats.extension},
              {"count", stats.count},
              {"total_size", stats.total_size},
              {"percentage", stats.percentage}};
}

Json to_json(const FolderStats& stats) {
  return Json{{"path", stats.path},
              {"size", stats.size},
              {"file_count", stats.file_count},
              {"subfolder_count", stats.subfolder_count}};
}

Json to_json(const DiskAnalysis& analysis) {
  Json types = Json::object();
  for (const auto& [extension, stats] : analysis.file_type_distribution) {
    types[extension] = to_json(stats);
  }
  Json folders = Json::array();
  for (const FolderStats& folder : analysis.largest_folders) folders.push_back(to_json(folder));
  return Json{{"total_space", analysis.total_space},
              {"used_space", analysis.used_space},
              {"free_space", analysis.free_space},
              {"usage_percentage", analysis.usage_percentage},
              {"partitions", Json::array()},
              {"file_type_distribution", std::move(types)},
              {"largest_folders", std::move(folders)},
              {"duplicate_files", Json::array()},
              {"hidden_files_count", analysis.hidden_files_count},
              {"hidden_files_size", analysis.hidden_files_size}};
}

std::optional<std::string> file_extension(std::string_view name) {
  const auto raw = text::extension_of(name);
  if (!raw) return std::nullopt;
  std::string extension = utf8_lossy(*raw);
  text::lower_ascii(extension);
  return extension;
}

bool is_hidden_name(std::string_view name) { return !name.empty() && name.front() == '.'; }

std::uint64_t listed_size(const platform::FolderEntry& entry) {
  return entry.kind == platform::EntryKind::File ? entry.size : 0;
}

void keep_largest_folder(std::vector<FolderStats>& largest, FolderStats folder,
                         std::size_t length) {
  const auto place = std::upper_bound(
      largest.begin(), largest.end(), folder.size,
      [](std::uint64_t size, const FolderStats& kept) { return size > kept.size; });
  if (place == largest.end() && largest.size() >= length) return;
  largest.insert(place, std::move(folder));
  if (largest.size() > length) largest.pop_back();
}

void set_percentages(FileTypeMap& types) {
  std::uint64_t sum = 0;
  for (const auto& [extension, stats] : types) sum += stats.total_size;
  for (auto& [extension, stats] : types) {
    stats.percentage =
        sum == 0 ? std::numeric_limits<double>::quiet_NaN()
                 : static_cast<double>(stats.total_size) / static_cast<double>(sum) * 100.0;
  }
}

}  // namespace brivantor
