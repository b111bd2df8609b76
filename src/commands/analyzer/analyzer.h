#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/analyzer/large_files.h"
#include "core/answer.h"
#include "core/expected.h"
#include "core/json.h"
#include "fs/folder_walk.h"

namespace brivantor {

// A file is large when strictly bigger than this (decimal, not 100 MiB).
constexpr std::uint64_t kLargeFileThreshold = 100'000'000;

struct DiskInformation {
  std::uint64_t total = 0;
  std::uint64_t used = 0;
  std::uint64_t free = 0;
};

struct LargeFileTally {
  std::uint32_t count = 0;
  std::uint64_t size = 0;
};

struct DiskStats {
  std::uint64_t total_size = 0;
  std::uint64_t used_size = 0;
  std::uint64_t free_size = 0;
  double percentage_used = 0;
  std::uint32_t large_files_count = 0;
  std::uint64_t large_files_size = 0;
};

Json to_json(const DiskStats& stats);

// The current user's profile folder, as raw path bytes.
std::optional<std::string> home_folder_lookup();

// Figures of the volume that holds `path`.
Expected<DiskInformation> disk_information_query(const std::string& path);

// Visits the home tree down to depth 4 without following links. Answers how many folders and
// entries could not be read.
std::uint64_t home_walk(const std::string& home, const WalkVisitor& visit);

bool is_large_file(const platform::FolderEntry& entry);

DiskStats disk_stats(std::uint64_t total, std::uint64_t free, const LargeFileTally& large_files);

Answer analyze_disk();
Answer get_home_dir();

}  // namespace brivantor
