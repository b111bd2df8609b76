#include "commands/disk_map/map_snapshots.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/cache_files.h"
#include "platform/folder_listing.h"

namespace brivantor {
namespace {

constexpr std::string_view kSuffix = ".map.json";

std::string snapshot_path(const std::string& folder, platform::FileIdentity root) {
  return folder + "/" + std::to_string(root.device) + "-" + std::to_string(root.inode) +
         std::string(kSuffix);
}

void remove_oldest(const std::string& folder) {
  const auto listed = platform::Folder::open(folder);
  if (!listed) return;
  std::vector<std::pair<std::int64_t, std::string>> kept;
  listed->list(platform::ListDetail::FileMetadata, [&](const platform::FolderEntry& entry) {
    if (entry.kind == platform::EntryKind::File && entry.name.ends_with(kSuffix))
      kept.emplace_back(entry.modified_seconds, entry.name);
    return true;
  });
  if (kept.size() <= kSnapshotsKept) return;
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i + kSnapshotsKept < kept.size(); ++i)
    listed->remove_entry(kept[i].second);
}

}  // namespace

std::optional<std::string> user_snapshots_folder() {
  const auto cache = platform::program_cache_folder();
  if (!cache) return std::nullopt;
  return *cache + "/maps";
}

std::optional<platform::FileIdentity> mapped_folder_identity(const std::string& root) {
  const auto folder = platform::Folder::open(platform::resolved_start_folder(root));
  if (!folder) return std::nullopt;
  return folder->identity();
}

std::optional<MapSnapshot> load_snapshot(const std::string& folder, platform::FileIdentity root) {
  const auto text = platform::read_private_file(snapshot_path(folder, root), kLargestSnapshotBytes);
  if (!text) return std::nullopt;
  return snapshot_from_text(*text);
}

bool keep_snapshot(const std::string& folder, platform::FileIdentity root, const MapNode& tree,
                   std::int64_t time) {
  const std::string text = snapshot_text(tree, time);
  if (text.size() > kLargestSnapshotBytes) return false;
  const bool kept = platform::replace_private_file(snapshot_path(folder, root), {text});
  remove_oldest(folder);
  return kept;
}

}  // namespace brivantor
