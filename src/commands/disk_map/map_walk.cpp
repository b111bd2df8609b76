#include "commands/disk_map/map_walk.h"

#include <memory>
#include <mutex>
#include <unordered_set>

#include "commands/disk_map/walk_tasks.h"
#include "fs/folder_walk.h"
#include "platform/files.h"
#include "platform/folder_space.h"

namespace brivantor {
namespace {

using Handle = std::shared_ptr<const platform::SpaceFolder>;

// A folder whose subtree is still being walked. It is finished by whichever thread completes
// its last part (its own listing or one of its subfolders), so no thread ever waits on another
// and the stack stays flat however deep the tree.
struct OpenFolder {
  OpenFolder* parent = nullptr;
  std::string path;
  std::uint32_t level = 0;
  MapNode node;
  std::optional<LargestChildren> children;  // only above the last level returned
  std::mutex lock;
  std::atomic<std::size_t> pending{1};  // its own listing plus each subfolder under way
};

class MapWalk {
 public:
  MapWalk(const MapWalkSettings& settings, const MapWalkHooks& hooks, std::uint64_t root_device)
      : settings_(settings), hooks_(hooks), root_device_(root_device), tasks_(settings.workers) {}

  void start(platform::SpaceFolder root, const std::string& root_path) {
    auto folder = std::make_unique<OpenFolder>();
    folder->path = root_path;
    folder->node.name = root_path;
    prepare(*folder);
    list(std::make_shared<const platform::SpaceFolder>(std::move(root)), folder.release());
  }

  WalkTasks& tasks() { return tasks_; }
  MapWalkResult result() {
    return MapWalkResult{std::move(tree_), unreadable_.load(), cancelled()};
  }

 private:
  void prepare(OpenFolder& folder) const {
    if (folder.level < settings_.depth) folder.children.emplace(settings_.children);
  }

  bool cancelled() const { return hooks_.cancelled && hooks_.cancelled(); }

  // Counts a file with several names once, at the first name met.
  bool first_sight(const platform::SpaceEntry& entry) {
    std::lock_guard guard(links_lock_);
    return seen_links_.insert({entry.device, entry.inode}).second;
  }

  void list(const Handle& handle, OpenFolder* folder) {
    std::uint64_t entries = 0;
    MapNode own;  // the folder's own files, merged once the listing ends: a sum, not a folder
    own.kind = MapKind::Rest;
    std::optional<LargestChildren> files;
    if (folder->children) files.emplace(settings_.children);
    const bool listed = handle->list([&](const platform::SpaceEntry& entry) {
      ++entries;
      if (entry.kind == platform::EntryKind::Folder) {
        folder->pending.fetch_add(1);
        tasks_.run([this, handle, folder, name = std::string(entry.name)] {
          enter(handle, folder, name);
        });
      } else if (entry.kind == platform::EntryKind::File) {
        const bool counted = entry.links <= 1 || first_sight(entry);
        MapNode file =
            file_node(std::string(), counted ? entry.allocated : 0, counted ? entry.size : 0);
        add_totals(own, file);
        if (files) {
          file.name.assign(entry.name);
          files->add(std::move(file));
        }
      }
      return !cancelled();
    });
    if (!listed) unreadable_.fetch_add(1);
    {
      std::lock_guard guard(folder->lock);
      add_totals(folder->node, own);
      if (files) folder->children->merge(std::move(*files));
    }
    figures_.entries.fetch_add(entries);
    figures_.bytes.fetch_add(own.size);
    if (hooks_.listed) hooks_.listed(folder->path, figures_);
    finish_part(folder);
  }

  void enter(const Handle& parent_handle, OpenFolder* parent, const std::string& name) {
    const std::string path = join_path(parent->path, name);
    if (cancelled() || platform::is_pseudo_filesystem_folder(path)) {
      finish_part(parent);
      return;
    }
    auto folder = std::make_unique<OpenFolder>();
    folder->parent = parent;
    folder->path = path;
    folder->level = parent->level + 1;
    folder->node.name = name;
    prepare(*folder);
    auto opened = parent_handle->open_child(name);
    if (!opened) {
      unreadable_.fetch_add(1);
      finish_part(folder.release());
      return;
    }
    // A mount point below the root shows as an empty folder: another disk's space is not ours.
    if (opened->device() != root_device_) {
      finish_part(folder.release());
      return;
    }
    list(std::make_shared<const platform::SpaceFolder>(std::move(*opened)), folder.release());
  }

  // One part of `folder` is done; the thread that ends its last part closes it and hands it up.
  void finish_part(OpenFolder* folder) {
    while (folder->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::unique_ptr<OpenFolder> done(folder);
      MapNode node = std::move(done->node);
      OpenFolder* parent = done->parent;
      // The bytes counted so far never exceed the final total, so a folder already too small to
      // be shown against them will not be shown either: its children go now, not at the end.
      const bool unseen =
          parent != nullptr && node.size < figures_.bytes.load() / kShownShareDivisor;
      if (done->children && !unseen) node.children = std::move(*done->children).finish();
      if (parent == nullptr) {
        tree_ = std::move(node);
        return;
      }
      {
        std::lock_guard guard(parent->lock);
        add_totals(parent->node, node);
        if (parent->children) parent->children->add(std::move(node));
      }
      folder = parent;
    }
  }

  const MapWalkSettings& settings_;
  const MapWalkHooks& hooks_;
  const std::uint64_t root_device_;
  WalkTasks tasks_;
  MapWalkFigures figures_;
  std::atomic<std::uint64_t> unreadable_{0};
  std::mutex links_lock_;
  std::unordered_set<platform::FileIdentity, platform::FileIdentityHash> seen_links_;
  MapNode tree_;
};

}  // namespace

std::optional<MapWalkResult> walk_disk_map(const std::string& root, const MapWalkSettings& settings,
                                           const MapWalkHooks& hooks) {
  auto folder = platform::SpaceFolder::open_start(root);
  if (!folder) return std::nullopt;
  const auto device = folder->device();
  if (!device) return std::nullopt;
  MapWalk walk(settings, hooks, *device);
  walk.tasks().run_and_wait([&] { walk.start(std::move(*folder), root); });
  return walk.result();
}

}  // namespace brivantor
