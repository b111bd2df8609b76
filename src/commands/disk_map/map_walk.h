#pragma once

// The one walk of a disk map: every folder under the root once, subfolders in parallel.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "commands/disk_map/map_tree.h"

namespace brivantor {

struct MapWalkSettings {
  std::uint32_t depth = 4;      // levels of children returned below the root
  std::uint32_t children = 24;  // largest children kept per folder
  std::size_t workers = 0;      // 0: one per logical processor
};

// Running figures, read by whoever reports progress.
struct MapWalkFigures {
  std::atomic<std::uint64_t> entries{0};
  std::atomic<std::uint64_t> bytes{0};
};

struct MapWalkHooks {
  std::function<bool()> cancelled;
  // Called after each folder is listed, from the walking threads.
  std::function<void(const std::string& folder_path, const MapWalkFigures& figures)> listed;
};

struct MapWalkResult {
  MapNode tree;  // named after the root as given
  std::uint64_t unreadable = 0;
  bool cancelled = false;
};

// Nullopt when the root cannot be opened as a folder. Links below the root are never followed,
// other file systems and the kernel's folders are not entered, only regular files are counted
// (a file with several names once), and unreadable folders count as empty.
std::optional<MapWalkResult> walk_disk_map(const std::string& root, const MapWalkSettings& settings,
                                           const MapWalkHooks& hooks);

}  // namespace brivantor
