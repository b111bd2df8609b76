#pragma once

// The advanced analysis of a folder tree chosen by the caller: volume figures, space per file
// extension, the folders holding the most bytes directly, and dot-named entries.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/disk_analysis/disk_analysis_rules.h"
#include "core/answer.h"
#include "core/events.h"

namespace brivantor {

struct FolderTreeAnalysis {
  FileTypeRecords file_types;
  std::vector<FolderStats> largest_folders;
  std::uint32_t hidden_count = 0;
  std::uint64_t hidden_size = 0;
  std::uint32_t entry_count = 0;
  // Folders that could not be opened or listed and entries whose metadata could not be read.
  std::uint32_t unreadable = 0;
};

// Walks `root` without following links, sending "disk-analysis-progress" to `window` at every
// multiple of the progress interval.
FolderTreeAnalysis analyze_folder_tree(const std::string& root, const AnalysisBounds& bounds,
                                       EventSink& window);

// The analysis as a command's answer, its JSON text written straight from the records.
Answer analyze_disk_advanced(const std::string& root, EventSink& window);

}  // namespace brivantor
