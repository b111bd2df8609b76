#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace brivantor {

struct WalkEntry {
  const std::string& path;  // full path of the entry
  const platform::FolderEntry& entry;
  int depth;  // entries of the root are at depth 1
};

enum class WalkControl { Continue, Stop };

struct WalkOptions {
  int max_depth = 1;  // entries down to this depth are visited; folders above it are entered
  platform::ListDetail detail = platform::ListDetail::FileMetadata;
  // Asked before a folder is entered; folders it refuses are still visited as entries.
  std::function<bool(const std::string& folder_path)> enter_folder = {};
};

using WalkVisitor = std::function<WalkControl(const WalkEntry&)>;

// Depth-first walk in listing order, each folder's contents right after the folder itself.
// Links are reported and never followed; unreadable folders and entries are skipped silently.
// Returns false when the visitor stopped the walk.
bool walk_tree(const std::string& root, const WalkOptions& options, const WalkVisitor& visit);

// Pseudo file systems that a walk of the whole system never enters.
bool is_kernel_folder(const std::string& path);

// Joins a folder path and an entry name with one separator.
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace brivantor
