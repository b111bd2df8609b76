#include "platform/folder_space.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/linux/stat_entry.h"

namespace brivantor::platform {
namespace {

constexpr int kOpenStartFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kOpenChildFlags = kOpenStartFlags | O_NOFOLLOW;
constexpr std::uint64_t kBlockBytes = 512;  // st_blocks counts these whatever the file system

}  // namespace

Expected<SpaceFolder> SpaceFolder::open_start(const std::string& path) {
  const int handle = ::open(path.c_str(), kOpenStartFlags);
  if (handle < 0) return Expected<SpaceFolder>::failure(std::generic_category().message(errno));
  return SpaceFolder(handle);
}

SpaceFolder::SpaceFolder(SpaceFolder&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

SpaceFolder& SpaceFolder::operator=(SpaceFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

SpaceFolder::~SpaceFolder() {
  if (handle_ >= 0) ::close(handle_);
}

Expected<SpaceFolder> SpaceFolder::open_child(const std::string& name) const {
  const int handle = ::openat(handle_, name.c_str(), kOpenChildFlags);
  if (handle < 0) return Expected<SpaceFolder>::failure(std::generic_category().message(errno));
  return SpaceFolder(handle);
}

std::optional<std::uint64_t> SpaceFolder::device() const {
  struct stat info {};
  if (fstat(handle_, &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_dev);
}

std::optional<SpaceFolderFacts> SpaceFolder::facts() const {
  // One call for the mount and the folder's own size, as the walk opens each folder.
  struct statx info {};
  if (statx(handle_, "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_SIZE | STATX_BLOCKS | STATX_INO,
            &info) != 0)
    return std::nullopt;
  SpaceFolderFacts facts;
  facts.mount.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
  if ((info.stx_mask & STATX_MNT_ID) != 0) facts.mount.mount = info.stx_mnt_id;
  facts.size = info.stx_size;
  facts.allocated = info.stx_blocks * kBlockBytes;
  // In the form stat gives, so that it compares with every other identity.
  facts.identity = {static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor)),
                    info.stx_ino};
  return facts;
}

Status SpaceFolder::list(const std::function<bool(const SpaceEntry&)>& visit,
                         const UnreadableEntry& unreadable) const {
  auto opened = linux_side::open_listing_stream(handle_, kOpenChildFlags);
  if (!opened) return Status::failure(opened.error());
  DIR* stream = *opened;
  SpaceEntry entry;
  int error = 0;
  while (const dirent* raw = linux_side::next_listed_entry(stream, error)) {
    entry = SpaceEntry{};
    entry.name = raw->d_name;
    // Folders need no metadata here: whoever enters one asks the opened folder for its device.
    if (raw->d_type == DT_DIR) {
      entry.kind = EntryKind::Folder;
    } else if (raw->d_type == DT_REG || raw->d_type == DT_UNKNOWN) {
      struct stat info {};
      if (fstatat(handle_, raw->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (unreadable) unreadable(entry.name, std::generic_category().message(errno));
        continue;
      }
      entry.kind = linux_side::kind_of_mode(info.st_mode);
      if (entry.kind == EntryKind::File) {
        entry.size = static_cast<std::uint64_t>(info.st_size);
        entry.allocated = static_cast<std::uint64_t>(info.st_blocks) * kBlockBytes;
        entry.device = static_cast<std::uint64_t>(info.st_dev);
        entry.inode = static_cast<std::uint64_t>(info.st_ino);
        entry.links = static_cast<std::uint64_t>(info.st_nlink);
      }
    } else {
      entry.kind = raw->d_type == DT_LNK ? EntryKind::Link : EntryKind::Other;
    }
    if (!visit(entry)) break;
  }
  closedir(stream);
  if (error != 0) return Status::failure(std::generic_category().message(error));
  return {};
}

}  // namespace brivantor::platform
