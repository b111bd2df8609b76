#pragma once

// What grew: each map of a folder leaves the sizes of its folders behind, and the next map of the
// same folder shows beside every folder how much it changed since.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "commands/disk_map/map_tree.h"
#include "core/json.h"

namespace brivantor {

// The folders kept of one map: levels and count bounded, so a snapshot stays a few hundred kB
// whatever the disk.
inline constexpr std::uint32_t kSnapshotLevels = 32;
inline constexpr std::size_t kSnapshotFolders = 20'000;
inline constexpr std::size_t kLargestSnapshotBytes = 4 * 1024 * 1024;

struct FolderSizes {
  std::uint64_t size = 0;
  std::map<std::string, FolderSizes> children;  // by name as answers write it (escape_path)
};

struct MapSnapshot {
  std::int64_t time = 0;  // seconds since 1970, UTC
  FolderSizes root;
};

// The snapshot of `tree`, mapped at `time`, as compact JSON.
std::string snapshot_text(const MapNode& tree, std::int64_t time);
// Nothing when the text is not a snapshot this program wrote, or breaks a bound.
std::optional<MapSnapshot> snapshot_from_text(std::string_view text);

// Adds "growth" to every folder of a map answer's tree (`tree_json`, as to_json writes it): its
// size now less its size then, or null where the earlier map did not hold that folder.
void add_growth(Json& tree_json, const FolderSizes& before);

}  // namespace brivantor
