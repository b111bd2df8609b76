#pragma once

// File operations of the deleting commands. Nothing here follows a symbolic link: links are
// removed as links, their targets are never touched.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/folder_listing.h"

namespace brivantor::platform {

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
  // The bytes freed, as df sees them: what the file system had reserved for the file (a sparse
  // file frees less than its length), 0 while other names remain.
  std::uint64_t size = 0;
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

}  // namespace brivantor::platform
