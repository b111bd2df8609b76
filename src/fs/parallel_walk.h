#pragma once

// The parallel walk: every folder under the start folder listed once, subfolders on a pool of
// workers. A folder is closed by whichever worker ends the last part of its subtree (its own
// listing or one of its subfolders), so no worker ever waits on another and the stack stays flat
// however deep the tree.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "fs/folder_walk.h"
#include "fs/walk_policy.h"
#include "platform/folder_space.h"

namespace brivantor {

class ParallelWalk;

// One folder of the walk, from the moment it is met until its whole subtree is done. It keeps its
// name only and rebuilds its path when asked, so a chain of open folders costs memory in
// proportion to its depth. Visitors derive from it to keep their own figures per folder.
struct ParallelFolder {
  virtual ~ParallelFolder() = default;

  ParallelFolder* parent = nullptr;
  std::string name;                 // the start folder holds its path as given
  int depth = 0;                    // the start folder is 0, its subfolders 1
  platform::FileIdentity identity;  // the folder itself, once opened

  std::string path() const;

 private:
  friend class ParallelWalk;
  std::atomic<std::size_t> pending{1};  // its own listing plus each subfolder under way
};

// What a parallel walk calls, from any of its workers; or, when each worker has its own (see
// ParallelVisitorBuilder), from that worker alone. A folder's opened, entry and listed calls come
// from one worker; its closed call may come from another.
class ParallelVisitor {
 public:
  virtual ~ParallelVisitor() = default;

  // The record of a folder about to be opened; the walk fills in parent, name and depth.
  virtual std::unique_ptr<ParallelFolder> make_folder() {
    return std::make_unique<ParallelFolder>();
  }
  // The folder is open; called before its listing.
  virtual void opened(ParallelFolder&, const platform::SpaceFolderFacts&) {}
  // Each entry of the folder but its subfolders, on the one worker that lists it.
  virtual void entry(ParallelFolder&, const platform::SpaceEntry&) {}
  // The folder's listing ended; `entries` counts all it held, subfolders included.
  virtual void listed(ParallelFolder&, std::uint64_t) {}
  // An entry of `in` that was not read or entered, why, and the system's words when it gave any.
  // Kept entries are neither visited nor entered, as in the sequential walk.
  virtual void skipped(const ParallelFolder&, std::string_view, SkipReason, std::string_view) {}
  // The folder and everything below it are done; its parent is still open.
  virtual void closed(std::unique_ptr<ParallelFolder> folder) = 0;
  // Asked before each folder and each entry.
  virtual bool cancelled() const { return false; }
};

// Gives each worker of a walk its own visitor, so that what a worker gathers is never fought over,
// and takes them back, in worker order, once the walk has ended, for their figures to be merged.
class ParallelVisitorBuilder {
 public:
  virtual ~ParallelVisitorBuilder() = default;
  virtual std::unique_ptr<ParallelVisitor> build() = 0;
  virtual void merge(std::unique_ptr<ParallelVisitor> visitor) = 0;
};

// What the walk held at most at any one time: its own bookkeeping, apart from the visitor's.
struct ParallelWalkFigures {
  std::uint64_t peak_open_folders = 0;
  std::uint64_t peak_name_bytes = 0;  // names kept by the open folders
};

// Built by WalkBuilder. Of the walk's options it applies the depth, the file-system rule, the
// keep rules and the skip visitor (called from any worker, so it must bear being called at once
// from several); the listing reads the metadata of regular files alone, and a visitor's closed
// call stands for leave_folder.
class WalkBuilder;

class ParallelWalk {
 public:
  // One visitor for every worker. Fails with the system's words when the start folder cannot be
  // opened or listed.
  Status run(ParallelVisitor& visitor);
  // One visitor per worker, handed back to `builder` once the walk has ended, whatever its end.
  Status run(ParallelVisitorBuilder& builder);
  const ParallelWalkFigures& figures() const { return figures_; }

 private:
  friend class WalkBuilder;
  // `workers` 0: one per logical processor.
  ParallelWalk(std::string root, WalkOptions options, std::size_t workers)
      : root_(std::move(root)), options_(std::move(options)), workers_(workers) {}

  class Run;
  std::string root_;
  WalkOptions options_;
  std::size_t workers_;
  ParallelWalkFigures figures_;
};

}  // namespace brivantor
