#include "commands/analyzer/analyzer.h"

#include "core/console.h"
#include "fs/walk_builder.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/volume.h"

namespace brivantor {

Json to_json(const DiskStats& stats) {
  return Json{{"total_size", stats.total_size},
              {"used_size", stats.used_size},
              {"free_size", stats.free_size},
              {"percentage_used", stats.percentage_used},
              {"large_files_count", stats.large_files_count},
              {"large_files_size", stats.large_files_size}};
}

std::optional<std::string> home_folder_lookup() { return platform::home_folder(); }

Expected<DiskInformation> disk_information_query(const std::string& path) {
  const auto figures = platform::volume_figures(path);
  if (!figures) {
    console::info("✗ Failed to get disk info for path: " + utf8_lossy(path));
    return Expected<DiskInformation>::failure("Impossible d'obtenir les informations du disque");
  }
  const std::uint64_t used = figures->total >= figures->free ? figures->total - figures->free : 0;
  console::info("✓ Disk info retrieved: total=" + std::to_string(figures->total) +
                ", used=" + std::to_string(used) + ", free=" + std::to_string(figures->free));
  return DiskInformation{figures->total, used, figures->free};
}

std::uint64_t home_walk(const std::string& home, const WalkVisitor& visit) {
  std::uint64_t unreadable = 0;
  WalkBuilder(home)
      .max_depth(kHomeWalkDepth)
      .skipped([&](const Skipped& skipped) {
        if (skipped.reason == SkipReason::Unreadable) ++unreadable;
      })
      .build()
      .run(visit);
  return unreadable;
}

bool is_large_file(const platform::FolderEntry& entry) {
  return entry.kind == platform::EntryKind::File && entry.size > kLargeFileThreshold;
}

DiskStats disk_stats(std::uint64_t total, std::uint64_t free, const LargeFileTally& large_files) {
  DiskStats stats;
  stats.total_size = total;
  stats.free_size = free;
  stats.used_size = free > total ? 0 : total - free;
  stats.percentage_used =
      total == 0 ? 0.0 : static_cast<double>(stats.used_size) / static_cast<double>(total) * 100.0;
  stats.large_files_count = large_files.count;
  stats.large_files_size = large_files.size;
  return stats;
}

Answer analyze_disk() {
  const auto home = home_folder_lookup();
  if (!home)
    return Answer::fail(ErrorCode::HomeUnknown, "Impossible de trouver le répertoire home");

  LargeFileTally large_files;
  const std::uint64_t unreadable = home_walk(*home, [&](const WalkEntry& item) {
    if (is_large_file(item.entry)) {
      ++large_files.count;
      large_files.size += item.entry.size;
    }
    return WalkControl::Continue;
  });
  if (unreadable > 0) console::info(std::to_string(unreadable) + " folders could not be read");

  const std::string root = platform::volume_root(*home);
  console::info("📊 Getting disk info for: " + utf8_lossy(root));
  const auto info = disk_information_query(root);
  if (!info) {
    console::info("✗ Failed to get disk info: " + info.error());
    return Answer::fail(ErrorCode::Failed, "Failed to get disk info: " + info.error());
  }
  console::info("✓ Disk info: total=" + std::to_string(info->total) +
                " bytes, free=" + std::to_string(info->free) + " bytes");
  return Answer::ok(to_json(disk_stats(info->total, info->free, large_files)));
}

Answer get_home_dir() {
  const auto home = home_folder_lookup();
  if (!home) return Answer::fail(ErrorCode::HomeUnknown, "Cannot get home directory");
  return Answer::ok(escape_path(*home));
}

}  // namespace brivantor
