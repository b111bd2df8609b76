#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/linux/path_without_links.h"
#include "platform/linux/stat_entry.h"

namespace brivantor::platform {
namespace {

std::string system_error_text(int code) { return std::generic_category().message(code); }

FolderEntry entry_of(std::string name, const struct stat& info) {
  FolderEntry entry;
  entry.name = std::move(name);
  linux_side::fill_metadata(entry, info);
  return entry;
}

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FolderEntry> entry_metadata(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  const auto slash = path.find_last_of('/');
  return entry_of(slash == std::string::npos ? path : path.substr(slash + 1), info);
}

PathDeletion delete_named_file(const std::string& path, const OpenFiles& in_use) {
  PathDeletion outcome;
  const auto parent = linux_side::ParentFolder::open(path);
  if (!parent.ok()) {
    outcome.metadata_failed = true;
    outcome.error = parent.stopped_at_link() ? "a folder of the path is a symbolic link"
                                             : system_error_text(parent.error());
    return outcome;
  }
  struct stat own {};
  const char* name = parent.name().empty() ? "." : parent.name().c_str();
  if (fstatat(parent.handle(), name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
    outcome.metadata_failed = true;
    outcome.error = system_error_text(errno);
    return outcome;
  }
  if (S_ISDIR(own.st_mode)) {
    outcome.error = system_error_text(EISDIR);
    return outcome;
  }
  if (S_ISLNK(own.st_mode)) {
    outcome.error = "a symbolic link, not a regular file";
    return outcome;
  }
  if (!S_ISREG(own.st_mode)) {
    outcome.error = "not a regular file";
    return outcome;
  }
  if (in_use.contains(identity_of(own))) {
    outcome.error = "the file is in use by another process";
    return outcome;
  }
  // Unlinking never follows a link, and the parent is the folder that was checked.
  if (unlinkat(parent.handle(), name, 0) != 0) {
    outcome.error = system_error_text(errno);
    return outcome;
  }
  // A file with other names keeps its data: removing one name frees nothing.
  const bool last_name = own.st_nlink <= 1;
  outcome.deleted = DeletedFile{last_name ? linux_side::allocated_bytes(own) : 0};
  return outcome;
}

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool is_number(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

template <typename Visit>
void for_each_name(int folder, Visit visit) {
  const int stream_handle = ::openat(folder, ".", kFolderFlags);
  if (stream_handle < 0) return;
  DIR* stream = fdopendir(stream_handle);
  if (stream == nullptr) {
    ::close(stream_handle);
    return;
  }
  while (dirent* raw = readdir(stream)) visit(raw->d_name);
  closedir(stream);
}

}  // namespace

OpenFiles open_files() {
  OpenFiles open;
  const int proc = ::open("/proc", kFolderFlags);
  if (proc < 0) return open;
  for_each_name(proc, [&](const char* pid) {
    if (!is_number(pid)) return;
    const std::string fd_folder = std::string(pid) + "/fd";
    const int descriptors = ::openat(proc, fd_folder.c_str(), kFolderFlags);
    if (descriptors < 0) return;  // gone, or another user's process
    for_each_name(descriptors, [&](const char* fd) {
      if (!is_number(fd)) return;
      struct stat info {};
      // The descriptor's link leads to the open file itself, even once it has been renamed.
      if (fstatat(descriptors, fd, &info, 0) == 0 && S_ISREG(info.st_mode)) {
        open.add(
            {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
      }
    });
    ::close(descriptors);
  });
  ::close(proc);
  return open;
}

}  // namespace brivantor::platform
