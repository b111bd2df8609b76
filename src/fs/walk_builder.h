#pragma once

// The one way into a walk. It takes what a walk needs (depth, same file system, keep rules, the
// skip visitor, the listing's detail, listing before visiting, the leave-folder call), while the
// kernel-folder rule and links never followed hold whatever is set, and yields the walk as a
// sequential one, for visitors that need listing order or act on what they visit, or as a
// parallel one, for visitors that add up a whole tree. Both apply the same filters and report
// every skip with its reason.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "fs/folder_walk.h"
#include "fs/keep_rules.h"
#include "fs/parallel_walk.h"

namespace brivantor {

class WalkBuilder {
 public:
  explicit WalkBuilder(std::string root, WalkOptions options = {})
      : root_(std::move(root)), options_(std::move(options)) {}

  WalkBuilder& max_depth(int depth) {
    options_.max_depth = depth;
    return *this;
  }
  WalkBuilder& same_file_system(bool same) {
    options_.same_mount = same;
    return *this;
  }
  WalkBuilder& keep(std::shared_ptr<const KeepRules> rules) {
    options_.keep = std::move(rules);
    return *this;
  }
  WalkBuilder& skipped(SkipVisitor visitor) {
    options_.skipped = std::move(visitor);
    return *this;
  }
  // Sequential walk only: the parallel listing reads the metadata of regular files alone.
  WalkBuilder& detail(platform::ListDetail detail) {
    options_.detail = detail;
    return *this;
  }
  // Sequential walk only.
  WalkBuilder& list_before_visiting(bool first) {
    options_.list_before_visiting = first;
    return *this;
  }
  // Sequential walk only.
  WalkBuilder& left_out_folder(std::function<bool(const platform::FileIdentity&)> left_out) {
    options_.left_out_folder = std::move(left_out);
    return *this;
  }
  // Sequential walk only: a parallel visitor's closed call stands for it.
  WalkBuilder& leave_folder(std::function<void(const WalkEntry& folder, bool listed)> leave) {
    options_.leave_folder = std::move(leave);
    return *this;
  }

  SequentialWalk build() const { return SequentialWalk(root_, options_); }
  // `workers` 0: one per logical processor.
  ParallelWalk build_parallel(std::size_t workers = 0) const {
    return ParallelWalk(root_, options_, workers);
  }

 private:
  std::string root_;
  WalkOptions options_;
};

}  // namespace brivantor
