#pragma once

// Everything the core takes from the operating system goes through here. The rules built on top
// of these calls are the same on every system; linux/ holds the Linux side.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brivantor::platform {

// The current user's profile folder.
std::optional<std::string> home_folder();

// The folder for per-user application data that is kept (the signature database's parent).
std::optional<std::string> local_app_data_folder();

// The root of the drive the system runs from ("/" here).
std::string system_drive();

// The folder where the system and its services write their logs, when there is one.
std::optional<std::string> system_log_folder();

// Where the user's deleted files wait in the recycle bin, whether or not it exists yet.
std::optional<std::string> recycle_bin_folder();

// Where the system's own signature updater keeps the signature database.
std::string system_signature_folder();

struct VolumeFigures {
  std::uint64_t total = 0;
  std::uint64_t free = 0;  // every free byte, not only those within the user's quota
};

// Figures of the volume that holds `path`.
std::optional<VolumeFigures> volume_figures(const std::string& path);

// The root of the volume that holds `path` (a mount point here, a drive root on Windows).
std::string volume_root(const std::string& path);

// Whether the file at `path`, on the device numbered `device`, lives on a disk that can be taken
// away and changed elsewhere (a USB stick, a memory card, a CD) or on a disk image (a loop
// device). Such a disk can come back with different content under the very same file facts.
bool on_removable_or_loop_device(const std::string& path, std::uint64_t device);

// Identity of a file on this machine, whatever path reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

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
  bool owned_by_user = false;  // owned by the user this process runs as
};

// Where a folder is mounted: two folders with different identities sit on different file systems
// or mounts (a bind mount of a folder of the same file system counts as another mount).
struct MountIdentity {
  std::uint64_t device = 0;
  std::uint64_t mount = 0;  // 0 where the system does not tell
  bool operator==(const MountIdentity&) const = default;
};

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
// Kernel pseudo file systems (process, device and runtime tables) that no walk enters: their
// entries are not files, and reading some of them blocks or costs the system dearly.
bool is_pseudo_filesystem_folder(const std::string& path);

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

  // Opens a subfolder by name; fails on links and on anything that is not a folder.
  std::optional<Folder> open_child(const std::string& name) const;

  // Calls `visit` for every entry in the order the system lists them ("." and ".." excluded)
  // until it returns false. Entries whose metadata cannot be read are skipped.
  void list(ListDetail detail, const std::function<bool(const FolderEntry&)>& visit) const;

  // Removes the named file or link of this folder; a link goes as a link, its target stays.
  bool remove_entry(const std::string& name) const;

  // Removes the named subfolder when it holds nothing.
  bool remove_empty_child(const std::string& name) const;

  std::optional<MountIdentity> mount() const;

  // Whether anyone may add entries while only their owners may remove them (the sticky bit of
  // shared temp folders).
  bool shared_by_all() const;

 private:
  explicit Folder(Handle handle) : handle_(handle) {}
  Handle handle_ = kClosed;
};

}  // namespace brivantor::platform
