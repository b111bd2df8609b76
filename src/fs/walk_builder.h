#pragma once

// One place that sets a walk's policy (depth, same file system, the kernel-folder rule, links
// never followed) and yields it as a sequential walk, for visitors that need listing order or
// act on what they visit, or as a parallel one, for visitors that add up a whole tree.

#include <cstddef>
#include <string>
#include <utility>

#include "fs/folder_walk.h"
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

  SequentialWalk build() const { return SequentialWalk(root_, options_); }
  // The parallel walk reads only the policy: depth and same file system.
  ParallelWalk build_parallel(std::size_t workers = 0) const {
    return ParallelWalk(root_, WalkPolicy(options_.max_depth, options_.same_mount), workers);
  }

 private:
  std::string root_;
  WalkOptions options_;
};

}  // namespace brivantor
