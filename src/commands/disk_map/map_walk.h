#pragma once

// The disk map's visitor of the parallel walk: every folder under the root once, added up as du
// adds it up.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "commands/disk_map/map_tree.h"
#include "core/expected.h"
#include "fs/parallel_walk.h"

namespace brivantor {

struct MapWalkSettings {
  std::uint32_t depth = 4;      // levels of children returned below the root
  std::uint32_t children = 24;  // largest children kept per folder
  std::size_t workers = 0;      // 0: one per logical processor
  // Every folder keeps its children, however small (an export): no early dropping.
  bool whole = false;
};

// Running figures, read by whoever reports progress.
struct MapWalkFigures {
  std::atomic<std::uint64_t> entries{0};
  std::atomic<std::uint64_t> bytes{0};
};

struct MapWalkHooks {
  std::function<bool()> cancelled;
  // Called after each folder is listed, from the walking threads; the folder's path costs a walk
  // up its parents, so it is asked only when needed.
  std::function<void(const ParallelFolder& folder, const MapWalkFigures& figures)> listed;
};

struct MapWalkResult {
  MapNode tree;  // named after the root as given
  std::uint64_t unreadable = 0;
  bool cancelled = false;
  ParallelWalkFigures walk;  // what the walk held at most
};

// Fails when the root cannot be opened as a folder. Links below the root are never followed,
// other file systems (a bind mount included) and the kernel's folders are not entered, only
// regular files and folders are counted (a file with several names once, each folder's own
// listing as du counts it), and unreadable folders count as empty.
Expected<MapWalkResult> walk_disk_map(const std::string& root, const MapWalkSettings& settings,
                                      const MapWalkHooks& hooks);

}  // namespace brivantor
