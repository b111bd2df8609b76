#pragma once

// The sequential walk: one folder at a time, depth first, in listing order.

#include <functional>
#include <memory>
#include <string>

#include "fs/keep_rules.h"
#include "fs/walk_policy.h"
#include "platform/folder_listing.h"

namespace brivantor {

struct WalkEntry {
  const std::string& path;  // full path of the entry
  const platform::FolderEntry& entry;
  int depth;                       // entries of the root are at depth 1
  const platform::Folder& folder;  // the folder being listed, to act on the entry by its name
};

enum class WalkControl {
  Continue,  // go on; a folder entry is entered
  Skip,      // go on without entering this folder (same as Continue for any other entry)
  Stop,      // end the walk
};

using WalkVisitor = std::function<WalkControl(const WalkEntry&)>;

struct WalkOptions {
  int max_depth = 1;  // entries down to this depth are visited; folders above it are entered
  platform::ListDetail detail = platform::ListDetail::FileMetadata;
  // Reads a folder's whole listing before its first entry is visited, for visitors that remove
  // what they visit: removals then cannot disturb the listing.
  bool list_before_visiting = false;
  // Never enters a folder mounted below the start folder (another file system, a bind mount), as
  // the cleaners need; whole-drive walks leave it off and go everywhere.
  bool same_mount = false;
  // Called once for every folder the visitor let the walk enter, after its entries; `listed` is
  // false when the folder could not be opened or listed. The entry's `folder` is the folder's
  // parent.
  std::function<void(const WalkEntry& folder, bool listed)> leave_folder = {};
  // Told of every entry the walk did not read or enter, and why, so that no caller has to look
  // again. Links and special files are visited first, then reported here. A folder that could not
  // be opened or listed, and an entry whose metadata could not be read, come with the system's
  // words.
  SkipVisitor skipped = {};
  // What the person keeps: neither visited nor entered, reported as kept. Walks that select files
  // to act on or open take the user's list; walks that only measure leave it empty.
  std::shared_ptr<const KeepRules> keep = {};
  // Sequential walk only: folders neither visited nor entered, known by their identity whatever
  // path reaches them (the program's own folders, for walks that act on what they find).
  std::function<bool(const platform::FileIdentity&)> left_out_folder = {};
};

// A walk configured once, built by WalkBuilder, which yields the parallel form of the same
// settings as well.
class WalkBuilder;

class SequentialWalk {
 public:
  // Depth-first walk in listing order, each folder's contents right after the folder itself.
  // Links are reported and never followed; the kernel's pseudo file systems are neither entered
  // nor visited; unreadable folders and entries are reported and skipped. A start folder that is
  // itself a link is resolved once, and entries are reported below the folder it leads to. Returns
  // false when the visitor stopped the walk.
  bool run(const WalkVisitor& visit) const;

 private:
  friend class WalkBuilder;
  SequentialWalk(std::string root, WalkOptions options)
      : root_(std::move(root)), options_(std::move(options)) {}

  std::string root_;
  WalkOptions options_;
};

// The walk depth that reaches the entries of folders `max_level` levels below the start folder
// (the start folder is level 0, its entries sit at depth 1).
int depth_through_level(int max_level);

// Joins a folder path and an entry name with one separator.
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace brivantor
