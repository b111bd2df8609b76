#pragma once

// Files and folders held open by handle. A path is resolved once, component by component, and
// every later step names entries relative to the folder that was opened, so nothing can be
// swapped for a link between a check and the action it guards.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "platform/files.h"
#include "platform/folder_listing.h"

namespace brivantor::platform {

struct Done {};

struct FileFacts {
  EntryKind kind = EntryKind::Other;
  std::uint64_t size = 0;
  std::uint32_t mode = 0;  // permission bits only (including set-id and sticky bits)
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  // The last change of content or metadata; no program can set it back.
  std::int64_t changed_seconds = 0;
  std::uint32_t changed_nanoseconds = 0;
  FileIdentity identity;
  bool owned_by_user = false;
  std::uint32_t owner = 0;  // user and group ids (0 where the system has none)
  std::uint32_t group = 0;
  // Names the file has; 0 once its last name is gone while it is still held open.
  std::uint64_t links = 1;
  // What the file system reserved for it, as du and df count it: less than `size` for a sparse
  // or compressed file.
  std::uint64_t allocated = 0;
};

// The id of the user the program acts as (0, the administrator, where the system has none).
std::uint32_t acting_user();

// An open regular file.
class OpenFile {
 public:
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  // Bytes read into `buffer`; 0 at the end of the file.
  Expected<std::size_t> read(char* buffer, std::size_t size);
  Expected<Done> write_all(std::string_view bytes);
  Expected<Done> sync();
  Expected<Done> set_mode(std::uint32_t mode);
  Expected<Done> set_modified(std::int64_t seconds, std::uint32_t nanoseconds);
  // Gives the file to `owner` and `group` (either left as it is when absent). Changing the owner
  // clears the set-id bits, so the mode is set afterwards.
  Expected<Done> set_owner(std::optional<std::uint32_t> owner, std::optional<std::uint32_t> group);
  Expected<FileFacts> facts() const;

 private:
  friend class OpenFolder;
  explicit OpenFile(int handle) : handle_(handle) {}
  int handle_ = -1;
};

enum class MoveResult { Moved, CrossDevice, TargetExists, Failed };

struct MoveOutcome {
  MoveResult result = MoveResult::Failed;
  std::string error;  // the system's words when not moved
};

// An open folder. Names given to its methods are single entries: never a path, never "." or "..".
class OpenFolder {
 public:
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();

  // Opens a regular file for reading; links, folders, FIFOs, sockets and devices are refused.
  Expected<OpenFile> open_file(const std::string& name) const;
  // Creates a new file, readable and writable by its owner only; fails when the name is taken.
  Expected<OpenFile> create_file(const std::string& name) const;
  // Facts of the entry itself (a link is described, not its target); nullopt when absent.
  std::optional<FileFacts> entry_facts(const std::string& name) const;
  Expected<FileFacts> facts() const;
  std::vector<std::string> names() const;

  // Renames `name` to `to_name` in `to`. Replaces an existing target unless `replace` is false.
  MoveOutcome move(const std::string& name, const OpenFolder& to, const std::string& to_name,
                   bool replace) const;
  // Gives the regular file `from_name` of `from` a new name `name` here (a hard link, same file
  // system only); fails when the name is taken.
  Expected<Done> link(const OpenFolder& from, const std::string& from_name,
                      const std::string& name) const;
  // Removes a file or link entry (never a folder).
  Expected<Done> remove(const std::string& name) const;
  // Makes this folder's entries durable (renames, creations, removals).
  Expected<Done> sync() const;
  // An exclusive lock on this folder between processes and between threads (a second lock waits
  // even in the same thread, as flock does), released when the folder is closed, from whatever
  // thread. Windows gives up after a minute: a holder that long has hung.
  Expected<Done> lock() const;

 private:
  friend Expected<OpenFolder> open_parent_folder(const std::string& path, std::string& name);
  friend Expected<OpenFolder> open_private_folder(const std::string& base,
                                                  const std::vector<std::string>& below);
  explicit OpenFolder(int handle) : handle_(handle) {}
  int handle_ = -1;
};

// Opens the folder that holds the last component of the absolute `path`, walking down from the
// root without following any link, and sets `name` to that last component. Relative paths and
// ".." components are refused.
Expected<OpenFolder> open_parent_folder(const std::string& path, std::string& name);

// Opens `base` (created when missing) and then each folder of `below` inside it, creating those
// that are missing. Links are never followed below `base`. The last folder must belong to the
// user and is made private to them.
Expected<OpenFolder> open_private_folder(const std::string& base,
                                         const std::vector<std::string>& below);

// Random bytes from the system's cryptographic source.
Expected<std::string> random_bytes(std::size_t count);

}  // namespace brivantor::platform
