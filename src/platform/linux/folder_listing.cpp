#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/linux/stat_entry.h"

namespace brivantor::platform {
namespace {

EntryKind kind_of_dirent(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::File;
    case DT_DIR:
      return EntryKind::Folder;
    case DT_LNK:
      return EntryKind::Link;
    default:
      return EntryKind::Other;
  }
}

bool read_metadata(int folder, const char* name, FolderEntry& entry) {
  struct stat info {};
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  linux_side::fill_metadata(entry, info);
  return true;
}

// The folder's handle is a descriptor here.
int descriptor(Folder::Handle handle) { return static_cast<int>(handle); }

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string system_words(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<FolderEntry> target_metadata(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  FolderEntry entry;
  entry.name = path.substr(path.find_last_of('/') + 1);
  linux_side::fill_metadata(entry, info);
  return entry;
}

std::optional<Folder> Folder::open(const std::string& path) {
  const int handle = ::open(path.c_str(), kOpenFolderFlags);
  if (handle < 0) return std::nullopt;
  return Folder(handle);
}

Folder::Folder(Folder&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (handle_ != kClosed) ::close(descriptor(handle_));
    handle_ = other.handle_;
    other.handle_ = kClosed;
  }
  return *this;
}

Folder::~Folder() {
  if (handle_ != kClosed) ::close(descriptor(handle_));
}

Expected<Folder> Folder::open_child(const std::string& name) const {
  const int handle = ::openat(descriptor(handle_), name.c_str(), kOpenFolderFlags);
  if (handle < 0) return Expected<Folder>::failure(system_words(errno));
  return Folder(handle);
}

std::optional<std::size_t> Folder::read_start(const std::string& name, char* buffer,
                                              std::size_t size) const {
  // O_NONBLOCK: a name swapped for a pipe since the listing opens at once and is refused below.
  const int handle = ::openat(descriptor(handle_), name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  std::optional<std::size_t> got;
  struct stat info {};
  if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
    ssize_t read = 0;
    do {
      read = ::read(handle, buffer, size);
    } while (read < 0 && errno == EINTR);
    if (read >= 0) got = static_cast<std::size_t>(read);
  }
  ::close(handle);
  return got;
}

bool Folder::remove_entry(const std::string& name) const {
  return unlinkat(descriptor(handle_), name.c_str(), 0) == 0;
}

bool Folder::remove_entry_as_examined(const FolderEntry& examined) const {
  struct stat info {};
  if (fstatat(descriptor(handle_), examined.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  FolderEntry now;
  linux_side::fill_metadata(now, info);
  if (!unchanged_since(now, examined)) {
    errno = ESTALE;
    return false;
  }
  return unlinkat(descriptor(handle_), examined.name.c_str(), 0) == 0;
}

bool Folder::remove_empty_child(const std::string& name) const {
  return unlinkat(descriptor(handle_), name.c_str(), AT_REMOVEDIR) == 0;
}

std::optional<MountIdentity> Folder::mount() const {
  struct statx info {};
  if (statx(descriptor(handle_), "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) return std::nullopt;
  MountIdentity identity;
  identity.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
  if ((info.stx_mask & STATX_MNT_ID) != 0) identity.mount = info.stx_mnt_id;
  return identity;
}

std::optional<FileIdentity> Folder::identity() const {
  struct stat info {};
  if (fstat(descriptor(handle_), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

bool Folder::shared_by_all() const {
  struct stat info {};
  return fstat(descriptor(handle_), &info) == 0 && (info.st_mode & S_ISVTX) != 0;
}

std::string resolved_start_folder(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

Status Folder::list(ListDetail detail, const std::function<bool(const FolderEntry&)>& visit,
                    const UnreadableEntry& unreadable) const {
  auto opened = linux_side::open_listing_stream(descriptor(handle_), kOpenFolderFlags);
  if (!opened) return Status::failure(opened.error());
  DIR* stream = *opened;
  FolderEntry entry;
  int error = 0;
  while (const dirent* raw = linux_side::next_listed_entry(stream, error)) {
    const char* name = raw->d_name;
    entry = FolderEntry{};
    entry.name.assign(name);
    entry.kind = kind_of_dirent(raw->d_type);
    const bool need_metadata =
        raw->d_type == DT_UNKNOWN || detail == ListDetail::Everything ||
        (entry.kind == EntryKind::File && detail != ListDetail::KindsOnly) ||
        (detail == ListDetail::NotFolders && entry.kind != EntryKind::Folder);
    if (need_metadata && !read_metadata(descriptor(handle_), name, entry)) {
      if (unreadable) unreadable(entry.name, system_words(errno));
      continue;
    }
    if (!visit(entry)) break;
  }
  closedir(stream);
  if (error != 0) return Status::failure(system_words(error));
  return {};
}

}  // namespace brivantor::platform
