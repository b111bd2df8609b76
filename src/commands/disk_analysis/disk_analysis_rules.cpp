#include "commands/disk_analysis/disk_analysis_rules.h"

#include <algorithm>

#include "core/text.h"

namespace brivantor {

Json to_json(const FolderStats& stats) {
  return Json{{"path", stats.path},
              {"size", stats.size},
              {"file_count", stats.file_count},
              {"subfolder_count", stats.subfolder_count}};
}

Json to_json(const DiskAnalysis& analysis) {
  Json folders = Json::array();
  for (const FolderStats& folder : analysis.largest_folders) folders.push_back(to_json(folder));
  return Json{{"total_space", analysis.total_space},
              {"used_space", analysis.used_space},
              {"free_space", analysis.free_space},
              {"usage_percentage", analysis.usage_percentage},
              {"partitions", Json::array()},
              {"file_type_distribution", analysis.file_type_distribution.to_json()},
              {"largest_folders", std::move(folders)},
              {"duplicate_files", Json::array()},
              {"hidden_files_count", analysis.hidden_files_count},
              {"hidden_files_size", analysis.hidden_files_size}};
}

void write_json(const DiskAnalysis& analysis, JsonOut& out) {
  out.raw("{\"total_space\":").number(analysis.total_space);
  out.raw(",\"used_space\":").number(analysis.used_space);
  out.raw(",\"free_space\":").number(analysis.free_space);
  out.raw(",\"usage_percentage\":").number(analysis.usage_percentage);
  out.raw(",\"partitions\":[],\"file_type_distribution\":");
  analysis.file_type_distribution.write_json(out);
  out.raw(",\"largest_folders\":[");
  bool first = true;
  for (const FolderStats& folder : analysis.largest_folders) {
    out.raw(first ? "{\"path\":" : ",{\"path\":");
    first = false;
    out.string(folder.path).raw(",\"size\":").number(folder.size);
    out.raw(",\"file_count\":").number(std::uint64_t{folder.file_count});
    out.raw(",\"subfolder_count\":").number(std::uint64_t{folder.subfolder_count}).raw("}");
  }
  out.raw("],\"duplicate_files\":[]");
  out.raw(",\"hidden_files_count\":").number(std::uint64_t{analysis.hidden_files_count});
  out.raw(",\"hidden_files_size\":").number(analysis.hidden_files_size).raw("}");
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

}  // namespace brivantor
