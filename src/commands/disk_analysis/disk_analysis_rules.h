#pragma once

// Records and rules of the advanced analysis of a folder tree; no I/O here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/disk_analysis/file_type_records.h"
#include "core/json.h"
#include "core/json_out.h"
#include "platform/folder_listing.h"

namespace brivantor {

struct AnalysisBounds {
  int deepest_listed_level = 10;  // the root is level 0
  // A subfolder is entered only while fewer entries than this have been met.
  std::uint32_t descent_bound = 50'000;
  std::uint32_t progress_interval = 500;
  // A folder is listed among the largest only above this many bytes of its own files (10 MiB).
  std::uint64_t large_folder_bytes = 10'485'760;
  std::size_t largest_folders_length = 50;
};

struct FolderStats {
  std::string path;
  std::uint64_t size = 0;  // files directly in the folder only
  std::uint32_t file_count = 0;
  std::uint32_t subfolder_count = 0;  // subfolders the walk entered
};

struct DiskAnalysis {
  std::uint64_t total_space = 0;
  std::uint64_t used_space = 0;
  std::uint64_t free_space = 0;
  double usage_percentage = 0;
  FileTypeRecords file_type_distribution;
  std::vector<FolderStats> largest_folders;
  std::uint32_t hidden_files_count = 0;
  std::uint64_t hidden_files_size = 0;
};

Json to_json(const FolderStats& stats);
// `partitions` and `duplicate_files` are part of the format but never filled.
Json to_json(const DiskAnalysis& analysis);
// The same text as json_text(to_json(analysis)), written straight from the records.
void write_json(const DiskAnalysis& analysis, JsonOut& out);

// The text after the last dot, lower-cased; a name whose only dot opens it has none.
std::optional<std::string> file_extension(std::string_view name);

bool is_hidden_name(std::string_view name);

// The size the listing reports for an entry: folders, links and special files count as 0.
std::uint64_t listed_size(const platform::FolderEntry& entry);

// Keeps `largest` sorted by size, largest first, with equal sizes in arrival order, and no longer
// than `length`, so memory stays bounded however many folders qualify.
void keep_largest_folder(std::vector<FolderStats>& largest, FolderStats folder, std::size_t length);

}  // namespace brivantor
