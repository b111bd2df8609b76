#pragma once

// Folders opened and listed without following links: what every walk stands on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/expected.h"
#include "platform/file_identity.h"

namespace brivantor::platform {

enum class EntryKind {
  File,  // a regular file: the only kind that is ever counted, read, scanned or deleted
  Folder,
  Link,   // symbolic link or junction: reported, never followed
  Other,  // FIFO, socket, device
};

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;
  // Metadata; for folders, links and other kinds only when the listing asked for everything.
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  bool read_only = false;
  FileIdentity identity;  // read with the metadata
  std::int64_t accessed_seconds = 0;
  std::int64_t changed_seconds = 0;  // the metadata's own change; 0 where the system does not tell
  bool owned_by_user = false;        // owned by the user this process runs as
};

// Whether `now` is still the entry `examined` described: the same file, unwritten since.
inline bool unchanged_since(const FolderEntry& now, const FolderEntry& examined) {
  return now.kind == examined.kind && now.identity == examined.identity &&
         now.size == examined.size && now.modified_seconds == examined.modified_seconds &&
         now.modified_nanoseconds == examined.modified_nanoseconds;
}

// The folder a walk starts from: when `path` itself is a link, the folder it leads to, by a path
// that passes through no link; otherwise `path` unchanged.
std::string resolved_start_folder(const std::string& path);

// Metadata of what `path` names: a link's target, never the link itself. On failure errno (or
// its equivalent) tells why.
std::optional<FolderEntry> target_metadata(const std::string& path);

enum class ListDetail {
  FileMetadata,  // read metadata for regular files only (kinds come from the listing itself)
  NotFolders,    // read metadata for every entry but folders (links are described, not followed)
  Everything,    // read metadata for every entry
  KindsOnly,     // read nothing but what the kinds need (walks that judge by name alone)
};

// An open folder, read without following links.
class Folder {
 public:
  // The system's own handle of the open folder, kept opaque so that every system fits in it.
  using Handle = std::intptr_t;
  static constexpr Handle kClosed = -1;

  static std::optional<Folder> open(const std::string& path);
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  // Opens a subfolder by name; fails, with the system's words, on links, on anything that is not
  // a folder and on a folder that cannot be opened.
  Expected<Folder> open_child(const std::string& name) const;

  // Told of an entry whose metadata could not be read: its name and the system's words.
  using UnreadableEntry = std::function<void(const std::string& name, const std::string& error)>;

  // Calls `visit` for every entry in the order the system lists them ("." and ".." excluded)
  // until it returns false. An entry whose metadata cannot be read goes to `unreadable` instead.
  // Fails with the system's words when the folder cannot be listed (a folder readable but not
  // searchable opens and still cannot be), or when the listing breaks off; the entries before
  // the break were visited.
  Status list(ListDetail detail, const std::function<bool(const FolderEntry&)>& visit,
              const UnreadableEntry& unreadable = {}) const;

  // Reads up to `size` first bytes of the named regular file into `buffer`, without following a
  // link and without waiting on a pipe or device; the bytes read, or nothing when the entry is
  // not a regular file now or cannot be read.
  std::optional<std::size_t> read_start(const std::string& name, char* buffer,
                                        std::size_t size) const;

  // Removes the named file or link of this folder; a link goes as a link, its target stays.
  bool remove_entry(const std::string& name) const;

  // Removes the named file or link only while it is still the one `examined` describes (its
  // identity, kind, size and modification time): what was replaced or written since stays.
  bool remove_entry_as_examined(const FolderEntry& examined) const;

  // Removes the named subfolder when it holds nothing.
  bool remove_empty_child(const std::string& name) const;

  std::optional<MountIdentity> mount() const;
  // The folder itself, as a kept place is known by it whatever path reached it.
  std::optional<FileIdentity> identity() const;

  // Whether anyone may add entries while only their owners may remove them (the sticky bit of
  // shared temp folders).
  bool shared_by_all() const;

 private:
  explicit Folder(Handle handle) : handle_(handle) {}
  Handle handle_ = kClosed;
};

}  // namespace brivantor::platform
