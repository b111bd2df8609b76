#pragma once

// File operations of the deleting commands. Nothing here follows a symbolic link: links are
// removed as links, their targets are never touched.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/platform.h"

namespace brivantor::platform {

// Identity of a file on this machine, whatever path reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
  }
};

// Files that some process holds open. Windows refuses to delete such a file; here they are left
// alone in the same way. Gathered once per command, never once per file.
class OpenFiles {
 public:
  void add(FileIdentity id) { ids_.insert(id); }
  bool contains(FileIdentity id) const { return ids_.contains(id); }
  std::size_t size() const { return ids_.size(); }

 private:
  std::unordered_set<FileIdentity, FileIdentityHash> ids_;
};

// The regular files open in any process this user may inspect.
OpenFiles open_files();

// Metadata of the entry at `path` itself (a link is described, not its target).
std::optional<FolderEntry> entry_metadata(const std::string& path);

struct DeletedFile {
  std::uint64_t size =
      0;  // the bytes freed: the size read before deleting, 0 while other names remain
};

// Deletes one regular file named by a user. The path is followed one folder at a time without
// following a link; links, folders, FIFOs, sockets, devices and files held open are refused. On
// failure `error` holds the system's words, and `metadata_failed` tells whether reading the
// metadata was what failed.
struct PathDeletion {
  std::optional<DeletedFile> deleted;
  bool metadata_failed = false;
  std::string error;
};
PathDeletion delete_named_file(const std::string& path, const OpenFiles& in_use);

// A deleting walk: every folder below `root` in listing order, with no depth limit, each folder
// opened relative to its parent so that nothing a path could be redirected through is followed.
struct SweepRules {
  // Judged once per folder before its entries; the answer is handed to `select`.
  std::function<bool(const std::string& folder_path)> mark_folder;
  // Whether a file or link entry goes. FIFOs, sockets and devices are never offered.
  std::function<bool(const std::string& path, const FolderEntry& entry, bool folder_marked)> select;
  // Remove each subfolder once its own sweep is done (refused while it holds anything).
  bool remove_emptied_folders = false;
};

struct SweepTally {
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
};

// Deletes what `rules.select` accepts, skipping files in `in_use`; adds each deletion that
// succeeded to `tally` with the size the listing gave. `root` itself is never removed.
void sweep_tree(const std::string& root, const SweepRules& rules, const OpenFiles& in_use,
                SweepTally& tally);

}  // namespace brivantor::platform
