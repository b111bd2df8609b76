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

struct VolumeFigures {
  std::uint64_t total = 0;
  std::uint64_t free = 0;  // every free byte, not only those within the user's quota
};

// Figures of the volume that holds `path`.
std::optional<VolumeFigures> volume_figures(const std::string& path);

// The root of the volume that holds `path` (a mount point here, a drive root on Windows).
std::string volume_root(const std::string& path);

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
};

enum class ListDetail {
  FileMetadata,  // read metadata for regular files only (kinds come from the listing itself)
  Everything,    // read metadata for every entry
  KindsOnly,     // read nothing but what the kinds need (walks that judge by name alone)
};

// An open folder, read without following links.
class Folder {
 public:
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

 private:
  explicit Folder(int handle) : handle_(handle) {}
  int handle_ = -1;
};

}  // namespace brivantor::platform
