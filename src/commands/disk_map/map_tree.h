#pragma once

// The tree a disk map answers: cumulative sizes per folder, and for each folder only its largest
// children, the others summed into one entry, so that the answer stays small whatever the disk.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace brivantor {

enum class MapKind { Folder, File, Rest };

// The name of the entry that sums a folder's children beyond those kept.
inline constexpr const char* kRestName = "…";

struct MapNode {
  std::string name;
  MapKind kind = MapKind::Folder;
  std::uint64_t size = 0;  // allocated bytes of the regular files below, as du counts them
  std::uint64_t apparent_size = 0;
  std::uint64_t files = 0;    // regular files below (1 for a file)
  std::uint64_t folders = 0;  // folders below, not counting this one
  // Largest first; nullopt for files and for folders below the levels returned.
  std::optional<std::vector<MapNode>> children;
};

MapNode file_node(std::string name, std::uint64_t size, std::uint64_t apparent_size);

// Adds `child`'s totals to `parent`'s, counting a folder child as one more folder.
void add_totals(MapNode& parent, const MapNode& child);

// The largest children of one folder. Never holds more than twice the number kept, so a folder
// of a million files costs no more than one of fifty.
class LargestChildren {
 public:
  explicit LargestChildren(std::size_t keep) : keep_(keep) {}

  void add(MapNode child);
  void merge(LargestChildren&& other);
  // Largest first (ties by name), then the "…" entry when anything was folded.
  std::vector<MapNode> finish() &&;

 private:
  void fold_beyond(std::size_t count);

  std::size_t keep_;
  std::vector<MapNode> kept_;
  std::optional<MapNode> rest_;
};

// Below this share of the whole map a folder is a few pixels at most: it comes without its
// children, as a folder below the levels asked for does, and whoever wants them asks for that
// folder alone. This keeps a map of a million small folders as small as one of a hundred.
inline constexpr std::uint64_t kShownShareDivisor = 1000;

// Drops the children of every folder below `root` smaller than root.size / kShownShareDivisor.
void drop_unseen_children(MapNode& root);

Json to_json(const MapNode& node);

}  // namespace brivantor
