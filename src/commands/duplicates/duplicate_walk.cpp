#include "commands/duplicates/duplicate_walk.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "fs/walk_builder.h"
#include "platform/trash.h"

namespace brivantor {
namespace {

struct FolderFiles : ParallelFolder {
  bool left_out = false;
  std::uint32_t index = 0;  // into the folders of the worker that opened it
  std::uint64_t files_met = 0;
  std::uint64_t bytes_met = 0;
};

// What one worker found, in its own lists: folder and device indexes point into these until the
// lists are merged.
struct WorkerFiles {
  TextArena texts;
  std::vector<std::string_view> folders;
  std::vector<std::uint64_t> devices;
  std::deque<WalkedFile> files;
  std::uint64_t unreadable = 0;
};

std::uint16_t device_index(std::vector<std::uint64_t>& devices, std::uint64_t device) {
  const auto at = std::find(devices.begin(), devices.end(), device);
  if (at != devices.end()) return static_cast<std::uint16_t>(at - devices.begin());
  devices.push_back(device);
  return static_cast<std::uint16_t>(devices.size() - 1);
}

// Shared by the workers of a walk: only the running figures, which are atomic.
struct WalkShared {
  const DuplicateWalkSettings& settings;
  const DuplicateWalkHooks& hooks;
  WalkProgress progress;
};

class DuplicateVisitor final : public ParallelVisitor {
 public:
  explicit DuplicateVisitor(WalkShared& shared) : shared_(shared) {}

  std::unique_ptr<ParallelFolder> make_folder() override { return std::make_unique<FolderFiles>(); }

  void opened(ParallelFolder& folder, const platform::SpaceFolderFacts& facts) override {
    auto& files = static_cast<FolderFiles&>(folder);
    const auto* parent = static_cast<const FolderFiles*>(folder.parent);
    files.left_out =
        (parent != nullptr && (parent->left_out || left_out_below_root(folder, facts))) ||
        (shared_.settings.own && shared_.settings.own->is_own_folder(facts.identity));
    if (files.left_out) return;
    files.index = static_cast<std::uint32_t>(found_.folders.size());
    found_.folders.push_back(found_.texts.keep(folder.path()));
  }

  void entry(ParallelFolder& folder, const platform::SpaceEntry& entry) override {
    auto& files = static_cast<FolderFiles&>(folder);
    if (files.left_out || entry.kind != platform::EntryKind::File) return;
    // Counted here and added up once the folder is listed: the shared counts would be fought over
    // by every worker for every file.
    ++files.files_met;
    files.bytes_met += entry.size;
    if (entry.size < shared_.settings.min_size) return;
    const std::string_view name = found_.texts.keep(entry.name);
    found_.files.push_back(WalkedFile{name.data(), entry.size, entry.inode, files.index,
                                      static_cast<std::uint16_t>(name.size()),
                                      device_index(found_.devices, entry.device)});
  }

  void listed(ParallelFolder& folder, std::uint64_t) override {
    auto& files = static_cast<FolderFiles&>(folder);
    shared_.progress.files.fetch_add(files.files_met, std::memory_order_relaxed);
    shared_.progress.bytes.fetch_add(files.bytes_met, std::memory_order_relaxed);
    if (shared_.hooks.progress) shared_.hooks.progress(shared_.progress);
  }

  void skipped(const ParallelFolder&, std::string_view, SkipReason reason,
               std::string_view) override {
    if (reason == SkipReason::Unreadable) ++found_.unreadable;
  }

  void closed(std::unique_ptr<ParallelFolder>) override {}
  bool cancelled() const override { return shared_.hooks.cancelled && shared_.hooks.cancelled(); }

  WorkerFiles& found() { return found_; }

 private:
  bool left_out_below_root(const ParallelFolder& folder,
                           const platform::SpaceFolderFacts& facts) const {
    const auto& names = shared_.settings.left_out_names;
    const auto& folders = shared_.settings.left_out_folders;
    return platform::is_trash_folder_name(folder.name) ||
           std::find(names.begin(), names.end(), folder.name) != names.end() ||
           std::find(folders.begin(), folders.end(), facts.identity) != folders.end();
  }

  WalkShared& shared_;
  WorkerFiles found_;
};

// One visitor per worker, merged into the search's lists as each walk ends.
class DuplicateVisitors final : public ParallelVisitorBuilder {
 public:
  DuplicateVisitors(WalkedFiles& found, WalkShared& shared) : found_(found), shared_(shared) {}

  std::unique_ptr<ParallelVisitor> build() override {
    return std::make_unique<DuplicateVisitor>(shared_);
  }

  void merge(std::unique_ptr<ParallelVisitor> visitor) override {
    WorkerFiles& worker = static_cast<DuplicateVisitor&>(*visitor).found();
    const auto base = static_cast<std::uint32_t>(found_.folders.size());
    found_.folders.insert(found_.folders.end(), worker.folders.begin(), worker.folders.end());
    std::vector<std::uint16_t> devices;
    devices.reserve(worker.devices.size());
    for (const std::uint64_t device : worker.devices)
      devices.push_back(device_index(found_.devices, device));
    for (const WalkedFile& file : worker.files) {
      WalkedFile merged = file;
      merged.folder += base;
      merged.device = devices[file.device];
      found_.files.push_back(merged);
    }
    found_.texts.adopt(std::move(worker.texts));
    found_.unreadable += worker.unreadable;
  }

 private:
  WalkedFiles& found_;
  WalkShared& shared_;
};

}  // namespace

std::string WalkedFiles::path_of(const WalkedFile& file) const {
  return join_path(std::string(folders[file.folder]), std::string(file.name_view()));
}

WalkedFiles walk_for_duplicates(const DuplicateWalkSettings& settings,
                                const DuplicateWalkHooks& hooks) {
  WalkedFiles found;
  WalkShared shared{settings, hooks, {}};
  DuplicateVisitors visitors(found, shared);
  for (const std::string& root : settings.roots) {
    if (settings.own && settings.own->holds(root)) continue;
    // The walk leaves kept folders out whole and never hands over a kept file.
    const Status walked = WalkBuilder(root)
                              .max_depth(kEveryLevel)
                              .same_file_system(settings.same_file_system)
                              .keep(settings.keep)
                              .build_parallel(settings.workers)
                              .run(visitors);
    if (hooks.cancelled && hooks.cancelled()) {
      found.cancelled = true;
      break;
    }
    if (!walked) {
      found.failed_root = {root, walked.error()};
      break;
    }
  }
  return found;
}

}  // namespace brivantor
