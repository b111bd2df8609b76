#include "fs/parallel_walk.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "fs/folder_walk.h"
#include "fs/kept_places.h"
#include "fs/walk_tasks.h"
#include "platform/start_folder.h"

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
  explicit Run(ParallelWalk& walk)
      : walk_(walk),
        options_(walk.options_),
        policy_(options_.max_depth, options_.same_mount),
        tasks_(walk.workers_) {}

  std::size_t workers() const { return tasks_.workers(); }
  // One visitor per worker, or one for all; set before the start.
  void use(std::vector<ParallelVisitor*> visitors) { visitors_ = std::move(visitors); }

  Status start() {
    const std::string& root_path = walk_.root_;
    if (options_.max_depth < 1) return {};
    if (options_.keep &&
        (keeps_named_place(*options_.keep, root_path) ||
         keeps_named_place(*options_.keep, platform::resolved_start_folder(root_path)))) {
      report(root_path, SkipReason::Kept, 0, {});
      return {};
    }
    auto root = platform::SpaceFolder::open_start(root_path);
    if (!root) {
      report(root_path, SkipReason::Unreadable, 0, root.error());
      return Status::failure(root.error());
    }
    const auto facts = root->facts();
    if (!facts) {
      report(root_path, SkipReason::Unreadable, 0, "unreadable folder");
      return Status::failure("unreadable folder");
    }
    policy_.set_root_mount(facts->mount);
    tasks_.run_and_wait([&] {
      ParallelFolder* folder = make(nullptr, root_path, 0).release();
      folder->identity = facts->identity;
      visitor().opened(*folder, *facts);
      list(std::make_shared<const platform::SpaceFolder>(std::move(*root)), folder);
    });
    walk_.figures_ = ParallelWalkFigures{peak_open_.load(), peak_bytes_.load()};
    if (!root_listing_.ok()) return root_listing_;
    return {};
  }

 private:
  ParallelVisitor& visitor() {
    if (visitors_.size() == 1) return *visitors_.front();
    return *visitors_[std::min(WalkTasks::current_worker(), visitors_.size() - 1)];
  }

  bool kept(const std::string& path) const { return options_.keep && options_.keep->keeps(path); }
  bool kept_by_identity(const platform::FileIdentity& folder,
                        const platform::SpaceEntry& entry) const {
    if (options_.keep->keeps_entry(folder, entry.name)) return true;
    return entry.kind == platform::EntryKind::File &&
           options_.keep->keeps_place({entry.device, entry.inode});
  }

  // Only the skip visitor needs the path, and building it walks up the folder's parents.
  void report(const std::string& path, SkipReason reason, int depth, std::string_view error) {
    if (options_.skipped) options_.skipped(Skipped{path, reason, depth, error});
  }

  void skip(const ParallelFolder& in, std::string_view name, SkipReason reason,
            std::string_view error) {
    visitor().skipped(in, name, reason, error);
    if (options_.skipped)
      report(join_path(in.path(), std::string(name)), reason, in.depth + 1, error);
  }

  std::unique_ptr<ParallelFolder> make(ParallelFolder* parent, std::string name, int depth) {
    auto folder = visitor().make_folder();
    folder->parent = parent;
    folder->name = std::move(name);
    folder->depth = depth;
    raise_to(peak_open_, open_.fetch_add(1) + 1);
    raise_to(peak_bytes_, bytes_.fetch_add(folder->name.size()) + folder->name.size());
    return folder;
  }

  void list(const Handle& handle, ParallelFolder* folder) {
    ParallelVisitor& visitor = this->visitor();
    const bool keeps = options_.keep && !options_.keep->empty();
    const bool knows_places = keeps && options_.keep->knows_places();
    // Built once per folder, and only when there are keep rules to judge its entries by.
    std::optional<std::string> folder_path;
    std::uint64_t entries = 0;
    const Status listed = handle->list(
        [&](const platform::SpaceEntry& entry) {
          ++entries;
          if (entry.kind == platform::EntryKind::Folder) {
            folder->pending.fetch_add(1);
            tasks_.run([this, handle, folder, name = std::string(entry.name)]() mutable {
              enter(handle, folder, std::move(name));
            });
            return !visitor.cancelled();
          }
          if (keeps) {
            if (!folder_path) folder_path = folder->path();
            if (kept(join_path(*folder_path, std::string(entry.name))) ||
                (knows_places && kept_by_identity(folder->identity, entry))) {
              skip(*folder, entry.name, SkipReason::Kept, {});
              return !visitor.cancelled();
            }
          }
          visitor.entry(*folder, entry);
          if (const auto why = WalkPolicy::unfollowed(entry.kind))
            skip(*folder, entry.name, *why, {});
          return !visitor.cancelled();
        },
        [&](std::string_view name, const std::string& error) {
          skip(*folder, name, SkipReason::Unreadable, error);
        });
    if (!listed) {
      if (folder->parent != nullptr) {
        skip(*folder->parent, folder->name, SkipReason::Unreadable, listed.error());
      } else {
        report(folder->name, SkipReason::Unreadable, 0, listed.error());
        root_listing_ = listed;
      }
    }
    visitor.listed(*folder, entries);
    finish_part(folder);
  }

  void enter(const Handle& parent_handle, ParallelFolder* parent, std::string name) {
    if (visitor().cancelled()) {
      finish_part(parent);
      return;
    }
    if (WalkPolicy::kernel_folder(name, [&] { return join_path(parent->path(), name); })) {
      skip(*parent, name, SkipReason::KernelFolder, {});
      finish_part(parent);
      return;
    }
    if (options_.keep && !options_.keep->empty() &&
        (kept(join_path(parent->path(), name)) ||
         options_.keep->keeps_entry(parent->identity, name))) {
      skip(*parent, name, SkipReason::Kept, {});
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
    if (!opened) {
      skip(*parent, folder->name, SkipReason::Unreadable, opened.error());
      finish_part(folder);
      return;
    }
    const auto facts = opened->facts();
    if (!facts) {
      skip(*parent, folder->name, SkipReason::Unreadable, "unreadable folder");
      finish_part(folder);
      return;
    }
    // A kept folder reached by another way (a bind mount) is known by its own identity.
    if (options_.keep && options_.keep->keeps_place(facts->identity)) {
      skip(*parent, folder->name, SkipReason::Kept, {});
      finish_part(folder);
      return;
    }
    // A folder mounted below the start shows as an empty folder: another disk's space is not ours.
    if (policy_.leaves_file_system(facts->mount)) {
      skip(*parent, folder->name, SkipReason::OtherFileSystem, {});
      finish_part(folder);
      return;
    }
    folder->identity = facts->identity;
    visitor().opened(*folder, *facts);
    list(std::make_shared<const platform::SpaceFolder>(std::move(*opened)), folder);
  }

  // One part of `folder` is done; the worker that ends its last part closes it and hands it up.
  void finish_part(ParallelFolder* folder) {
    while (folder->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      ParallelFolder* parent = folder->parent;
      open_.fetch_sub(1);
      bytes_.fetch_sub(folder->name.size());
      visitor().closed(std::unique_ptr<ParallelFolder>(folder));
      if (parent == nullptr) return;
      folder = parent;
    }
  }

  ParallelWalk& walk_;
  const WalkOptions& options_;
  WalkPolicy policy_;
  std::vector<ParallelVisitor*> visitors_;
  WalkTasks tasks_;
  Status root_listing_;  // written by the one worker that lists the start folder
  std::atomic<std::uint64_t> open_{0}, bytes_{0}, peak_open_{0}, peak_bytes_{0};
};

Status ParallelWalk::run(ParallelVisitor& visitor) {
  Run run(*this);
  run.use({&visitor});
  return run.start();
}

Status ParallelWalk::run(ParallelVisitorBuilder& builder) {
  Run run(*this);
  std::vector<std::unique_ptr<ParallelVisitor>> owned;
  std::vector<ParallelVisitor*> visitors;
  for (std::size_t i = 0; i < run.workers(); ++i) {
    owned.push_back(builder.build());
    visitors.push_back(owned.back().get());
  }
  run.use(std::move(visitors));
  Status walked = run.start();
  for (auto& visitor : owned) builder.merge(std::move(visitor));
  return walked;
}

}  // namespace brivantor
