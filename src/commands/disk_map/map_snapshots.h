#pragma once

// The earlier maps, one file per mapped folder in a folder of the user's cache, named by the
// mapped folder's identity: a folder reached by another path, or renamed, is still the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/disk_map/map_growth.h"
#include "platform/file_identity.h"

namespace brivantor {

// Maps kept at most; past this the oldest go.
inline constexpr std::size_t kSnapshotsKept = 64;

// $XDG_CACHE_HOME/brivantor/maps (the local application data on Windows).
std::optional<std::string> user_snapshots_folder();

// The identity of the folder a map of `root` walks.
std::optional<platform::FileIdentity> mapped_folder_identity(const std::string& root);

// The last map of the folder; nothing when none was kept, or the file is not one this user
// alone could have written, or it is damaged (the next map replaces it).
std::optional<MapSnapshot> load_snapshot(const std::string& folder, platform::FileIdentity root);

// Keeps `tree` as the folder's last map, then removes the oldest maps past kSnapshotsKept.
bool keep_snapshot(const std::string& folder, platform::FileIdentity root, const MapNode& tree,
                   std::int64_t time);

}  // namespace brivantor
