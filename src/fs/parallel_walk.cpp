#include "fs/parallel_walk.h"

#include <vector>

#include "fs/folder_walk.h"
#include "fs/walk_tasks.h"

namespace brivantor {
namespace {

using Handle = std::shared_ptr<const platform::SpaceFolder>;

void raise_to(std::atomic<std::uint64_t>& peak, std::uint64_t value) {
  std::uint64_t seen = peak.load(std::memory_order_relaxed);
  while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

}  // namespace

std::string ParallelFolder::path() const {
  std::vector<const ParallelFolder*> chain;
  for (const ParallelFolder* folder = this; folder != nullptr; folder = folder->parent)
    chain.push_back(folder);
  std::string path = chain.back()->name;
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
    // Appended in place, with join_path's separator: a deep chain's path is built in one pass.
    const std::string piece = join_path(std::string(), (*it)->name);
    if (!path.empty() && path.back() == piece.front()) {
      path.append((*it)->name);
    } else {
      path.append(piece);
    }
  }
  return path;
}

class ParallelWalk::Run {
 public:
  Run(ParallelWalk& walk, ParallelVisitor& visitor)
      : walk_(walk), policy_(walk.policy_), visitor_(visitor), tasks_(walk.workers_) {}

  Status start() {
    auto root = platform::SpaceFolder::open_start(walk_.root_);
    if (!root) return Status::failure(root.error());
    const auto facts = root->facts();
    if (!facts) return Status::failure("unreadable folder");
    policy_.set_root_mount(facts->mount);
    tasks_.run_and_wait([&] {
      ParallelFolder* folder = make(nullptr, walk_.root_, 0).release();
      visitor_.opened(*folder, *facts);
      list(std::make_shared<const platform::SpaceFolder>(std::move(*root)), folder);
    });
    walk_.figures_ = ParallelWalkFigures{peak_open_.load(), peak_bytes_.load()};
    return {};
  }

 private:
  std::unique_ptr<ParallelFolder> make(ParallelFolder* parent, std::string name, int depth) {
    auto folder = visitor_.make_folder();
    folder->parent = parent;
    folder->name = std::move(name);
    folder->depth = depth;
    raise_to(peak_open_, open_.fetch_add(1) + 1);
    raise_to(peak_bytes_, bytes_.fetch_add(folder->name.size()) + folder->name.size());
    return folder;
  }

  void list(const Handle& handle, ParallelFolder* folder) {
    std::uint64_t entries = 0;
    const bool listed = handle->list([&](const platform::SpaceEntry& entry) {
      ++entries;
      if (entry.kind == platform::EntryKind::Folder) {
        folder->pending.fetch_add(1);
        tasks_.run([this, handle, folder, name = std::string(entry.name)]() mutable {
          enter(handle, folder, std::move(name));
        });
      } else {
        visitor_.entry(*folder, entry);
        if (const auto why = WalkPolicy::unfollowed(entry.kind))
          visitor_.skipped(*folder, entry.name, *why, {});
      }
      return !visitor_.cancelled();
    });
    if (!listed && folder->parent != nullptr)
      visitor_.skipped(*folder->parent, folder->name, SkipReason::Unreadable, {});
    visitor_.listed(*folder, entries);
    finish_part(folder);
  }

  void enter(const Handle& parent_handle, ParallelFolder* parent, std::string name) {
    if (visitor_.cancelled()) {
      finish_part(parent);
      return;
    }
    if (WalkPolicy::kernel_folder(name, [&] { return join_path(parent->path(), name); })) {
      visitor_.skipped(*parent, name, SkipReason::KernelFolder, {});
      finish_part(parent);
      return;
    }
    const int depth = parent->depth + 1;
    ParallelFolder* folder = make(parent, std::move(name), depth).release();
    if (!policy_.enters_below(depth)) {
      finish_part(folder);
      return;
    }
    auto opened = parent_handle->open_child(folder->name);
    const auto facts = opened ? opened->facts() : std::optional<platform::SpaceFolderFacts>{};
    if (!facts) {
      visitor_.skipped(*parent, folder->name, SkipReason::Unreadable, {});
      finish_part(folder);
      return;
    }
    // A folder mounted below the start shows as an empty folder: another disk's space is not ours.
    if (policy_.leaves_file_system(facts->mount)) {
      visitor_.skipped(*parent, folder->name, SkipReason::OtherFileSystem, {});
      finish_part(folder);
      return;
    }
    visitor_.opened(*folder, *facts);
    list(std::make_shared<const platform::SpaceFolder>(std::move(*opened)), folder);
  }

  // One part of `folder` is done; the worker that ends its last part closes it and hands it up.
  void finish_part(ParallelFolder* folder) {
    while (folder->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      ParallelFolder* parent = folder->parent;
      open_.fetch_sub(1);
      bytes_.fetch_sub(folder->name.size());
      visitor_.closed(std::unique_ptr<ParallelFolder>(folder));
      if (parent == nullptr) return;
      folder = parent;
    }
  }

  ParallelWalk& walk_;
  WalkPolicy policy_;
  ParallelVisitor& visitor_;
  WalkTasks tasks_;
  std::atomic<std::uint64_t> open_{0}, bytes_{0}, peak_open_{0}, peak_bytes_{0};
};

Status ParallelWalk::run(ParallelVisitor& visitor) { return Run(*this, visitor).start(); }

}  // namespace brivantor
