#include "commands/disk_map/map_walk.h"

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "fs/walk_builder.h"
#include "platform/files.h"

namespace brivantor {
namespace {

// A folder whose subtree is still being walked.
struct MapFolder : ParallelFolder {
  std::mutex lock;
  MapNode node;                             // closed subfolders and the listing, under `lock`
  std::optional<LargestChildren> children;  // only above the last level returned; under `lock`
  // Touched by the listing worker alone until the listing ends: no lock per file.
  MapNode own{std::string(), MapKind::Rest, 0, 0, 0, 0, std::nullopt};  // a sum, not a folder
  std::optional<LargestChildren> files;
};

class MapVisitor : public ParallelVisitor {
 public:
  MapVisitor(const MapWalkSettings& settings, const MapWalkHooks& hooks)
      : settings_(settings), hooks_(hooks) {}

  std::unique_ptr<ParallelFolder> make_folder() override { return std::make_unique<MapFolder>(); }

  void opened(ParallelFolder& base, const platform::SpaceFolderFacts& facts) override {
    auto& folder = static_cast<MapFolder&>(base);
    // The folder's own listing takes space too, and du counts it.
    folder.own.size += facts.allocated;
    folder.own.apparent_size += facts.size;
    if (static_cast<std::uint32_t>(folder.depth) < settings_.depth) {
      folder.children.emplace(settings_.children);
      folder.files.emplace(settings_.children);
    }
  }

  void entry(ParallelFolder& base, const platform::SpaceEntry& entry) override {
    if (entry.kind != platform::EntryKind::File) return;
    auto& folder = static_cast<MapFolder&>(base);
    const bool counted = entry.links <= 1 || first_sight(entry);
    MapNode file =
        file_node(std::string(), counted ? entry.allocated : 0, counted ? entry.size : 0);
    add_totals(folder.own, file);
    if (folder.files) {
      file.name.assign(entry.name);
      folder.files->add(std::move(file));
    }
  }

  void listed(ParallelFolder& base, std::uint64_t entries) override {
    auto& folder = static_cast<MapFolder&>(base);
    {
      std::lock_guard guard(folder.lock);
      add_totals(folder.node, folder.own);
      if (folder.files) folder.children->merge(std::move(*folder.files));
    }
    folder.files.reset();
    figures_.entries.fetch_add(entries);
    figures_.bytes.fetch_add(folder.own.size);
    if (hooks_.listed) hooks_.listed(folder, figures_);
  }

  void skipped(const ParallelFolder&, std::string_view, SkipReason reason,
               std::string_view) override {
    if (reason == SkipReason::Unreadable) unreadable_.fetch_add(1);
  }

  void closed(std::unique_ptr<ParallelFolder> base) override {
    std::unique_ptr<MapFolder> done(static_cast<MapFolder*>(base.release()));
    MapNode node = std::move(done->node);
    node.name = std::move(done->name);
    node.kind = MapKind::Folder;
    auto* parent = static_cast<MapFolder*>(done->parent);
    // The bytes counted so far never exceed the final total, so a folder already too small to
    // be shown against them will not be shown either: its children go now, not at the end.
    const bool unseen = !settings_.whole && parent != nullptr &&
                        node.size < figures_.bytes.load() / kShownShareDivisor;
    if (!unseen && static_cast<std::uint32_t>(done->depth) < settings_.depth) {
      // A folder that could not be entered still shows, with no children.
      node.children = done->children ? std::move(*done->children).finish() : std::vector<MapNode>{};
    }
    if (parent == nullptr) {
      tree_ = std::move(node);
      return;
    }
    std::lock_guard guard(parent->lock);
    add_totals(parent->node, node);
    if (parent->children) parent->children->add(std::move(node));
  }

  bool cancelled() const override { return hooks_.cancelled && hooks_.cancelled(); }

  MapWalkResult result(const ParallelWalkFigures& walk) {
    return MapWalkResult{std::move(tree_), unreadable_.load(), cancelled(), walk};
  }

 private:
  // Counts a file with several names once, at the first name met.
  bool first_sight(const platform::SpaceEntry& entry) {
    std::lock_guard guard(links_lock_);
    return seen_links_.insert({entry.device, entry.inode}).second;
  }

  const MapWalkSettings& settings_;
  const MapWalkHooks& hooks_;
  MapWalkFigures figures_;
  std::atomic<std::uint64_t> unreadable_{0};
  std::mutex links_lock_;
  std::unordered_set<platform::FileIdentity, platform::FileIdentityHash> seen_links_;
  MapNode tree_;
};

}  // namespace

Expected<MapWalkResult> walk_disk_map(const std::string& root, const MapWalkSettings& settings,
                                      const MapWalkHooks& hooks) {
  MapVisitor visitor(settings, hooks);
  ParallelWalk walk = WalkBuilder(root)
                          .max_depth(kEveryLevel)
                          .same_file_system(true)
                          .build_parallel(settings.workers);
  const Status walked = walk.run(visitor);
  if (!walked) return Expected<MapWalkResult>::failure(walked.error());
  return visitor.result(walk.figures());
}

}  // namespace brivantor
