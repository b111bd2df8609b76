#include "commands/duplicates/duplicate_walk.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include "fs/walk_builder.h"
#include "platform/trash.h"

namespace brivantor {
namespace {

struct FolderFiles : ParallelFolder {
  bool left_out = false;
  std::uint32_t index = 0;
  struct Entry {
    std::string name;
    std::uint64_t size;
    std::uint64_t device;
    std::uint64_t inode;
  };
  std::vector<Entry> entries;  // only while the folder is being listed
  std::uint64_t files_met = 0;
  std::uint64_t bytes_met = 0;
};

class DuplicateVisitor final : public ParallelVisitor {
 public:
  DuplicateVisitor(WalkedFiles& found, const DuplicateWalkSettings& settings,
                   const DuplicateWalkHooks& hooks)
      : found_(found), settings_(settings), hooks_(hooks) {}

  std::unique_ptr<ParallelFolder> make_folder() override { return std::make_unique<FolderFiles>(); }

  void opened(ParallelFolder& folder, const platform::SpaceFolderFacts&) override {
    auto& files = static_cast<FolderFiles&>(folder);
    const auto* parent = static_cast<const FolderFiles*>(folder.parent);
    const std::string path = folder.path();
    files.left_out = (parent != nullptr && parent->left_out) ||
                     (parent != nullptr && platform::is_trash_folder_name(folder.name)) ||
                     std::find(settings_.trash_folders.begin(), settings_.trash_folders.end(),
                               path) != settings_.trash_folders.end() ||
                     kept(path);
    if (files.left_out) return;
    const std::lock_guard lock(mutex_);
    files.index = static_cast<std::uint32_t>(found_.folders.size());
    found_.folders.push_back(found_.texts.keep(path));
  }

  void entry(ParallelFolder& folder, const platform::SpaceEntry& entry) override {
    auto& files = static_cast<FolderFiles&>(folder);
    if (files.left_out || entry.kind != platform::EntryKind::File) return;
    // Counted here and added up once the folder is listed: one thread lists a folder, while the
    // shared counts would be fought over by every thread for every file.
    ++files.files_met;
    files.bytes_met += entry.size;
    if (entry.size < settings_.min_size) return;
    if (settings_.keep && !settings_.keep->empty() &&
        kept(join_path(folder.path(), std::string(entry.name)))) {
      return;
    }
    files.entries.push_back({std::string(entry.name), entry.size, entry.device, entry.inode});
  }

  void listed(ParallelFolder& folder, std::uint64_t) override {
    auto& files = static_cast<FolderFiles&>(folder);
    progress_.files.fetch_add(files.files_met, std::memory_order_relaxed);
    progress_.bytes.fetch_add(files.bytes_met, std::memory_order_relaxed);
    if (!files.entries.empty()) keep(files);
    if (hooks_.progress) hooks_.progress(progress_);
  }

  void skipped(const ParallelFolder&, std::string_view, SkipReason reason,
               std::string_view) override {
    if (reason == SkipReason::Unreadable) unreadable_.fetch_add(1, std::memory_order_relaxed);
  }

  void closed(std::unique_ptr<ParallelFolder>) override {}
  bool cancelled() const override { return hooks_.cancelled && hooks_.cancelled(); }

  std::uint64_t unreadable() const { return unreadable_.load(); }

 private:
  bool kept(const std::string& path) const { return settings_.keep && settings_.keep->keeps(path); }

  void keep(FolderFiles& files) {
    const std::lock_guard lock(mutex_);
    for (const auto& entry : files.entries) {
      const std::string_view name = found_.texts.keep(entry.name);
      found_.files.push_back(WalkedFile{name.data(), entry.size, entry.inode, files.index,
                                        static_cast<std::uint16_t>(name.size()),
                                        device_index(entry.device)});
    }
    files.entries.clear();
    files.entries.shrink_to_fit();
  }

  std::uint16_t device_index(std::uint64_t device) {
    auto& devices = found_.devices;
    const auto at = std::find(devices.begin(), devices.end(), device);
    if (at != devices.end()) return static_cast<std::uint16_t>(at - devices.begin());
    devices.push_back(device);
    return static_cast<std::uint16_t>(devices.size() - 1);
  }

  WalkedFiles& found_;
  const DuplicateWalkSettings& settings_;
  const DuplicateWalkHooks& hooks_;
  std::mutex mutex_;
  WalkProgress progress_;
  std::atomic<std::uint64_t> unreadable_{0};
};

}  // namespace

std::string WalkedFiles::path_of(const WalkedFile& file) const {
  return join_path(std::string(folders[file.folder]), std::string(file.name_view()));
}

WalkedFiles walk_for_duplicates(const DuplicateWalkSettings& settings,
                                const DuplicateWalkHooks& hooks) {
  WalkedFiles found;
  DuplicateVisitor visitor(found, settings, hooks);
  for (const std::string& root : settings.roots) {
    const Status walked = WalkBuilder(root)
                              .max_depth(kEveryLevel)
                              .same_file_system(settings.same_file_system)
                              .build_parallel(settings.workers)
                              .run(visitor);
    if (!walked) ++found.unreadable;
    if (visitor.cancelled()) {
      found.cancelled = true;
      break;
    }
  }
  found.unreadable += visitor.unreadable();
  return found;
}

}  // namespace brivantor
