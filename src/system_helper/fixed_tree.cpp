#include "system_helper/fixed_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brivantor::system_helper {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

Folder open_below(int parent, const std::string& name, const std::string& shown, int& error) {
  const int fd = openat(parent, name.c_str(), kFolderFlags);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  auto folder = std::make_shared<OpenFolder>();
  folder->fd = fd;
  folder->path = shown;
  return folder;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

OpenFolder::~OpenFolder() {
  if (fd >= 0) close(fd);
}

Folder FixedRoot::open(std::string_view path, bool& unreadable) const {
  auto folder = std::make_shared<OpenFolder>();
  folder->fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (folder->fd < 0) return nullptr;
  std::string shown;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string name(path.substr(start, end - start));
    start = end + 1;
    if (name.empty()) continue;
    shown += "/" + name;
    int error = 0;
    Folder next = open_below(folder->fd, name, shown, error);
    if (!next) {
      if (error == EACCES) unreadable = true;
      return nullptr;
    }
    folder = std::const_pointer_cast<OpenFolder>(next);
  }
  if (shown.empty()) folder->path = "";
  return folder;
}

void list_files(const Folder& folder, int depth, const FileRule& take, const FolderRule& enter,
                Listing& listing) {
  struct stat own {};
  if (fstat(folder->fd, &own) != 0) return;
  const int listed = fcntl(folder->fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
  if (dir == nullptr) {
    if (listed >= 0) close(listed);
    listing.unreadable = true;
    return;
  }
  std::vector<std::string> subfolders;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if (fstatat(folder->fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode)) {
      if (take(folder->path, name, status)) listing.files.push_back({folder, name, status});
    } else if (S_ISDIR(status.st_mode) && status.st_dev == own.st_dev && depth > 1 && enter &&
               enter(folder->path, name)) {
      subfolders.push_back(name);
    }
  }
  closedir(dir);
  for (const std::string& name : subfolders) {
    int error = 0;
    const Folder below = open_below(folder->fd, name, folder->path + "/" + name, error);
    if (!below) {
      if (error == EACCES) listing.unreadable = true;
      continue;
    }
    list_files(below, depth - 1, take, enter, listing);
  }
}

bool delete_if_unchanged(const ListedFile& file, std::string& why) {
  struct stat now {};
  if (fstatat(file.folder->fd, file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(now.st_mode) || !same_file(now, file.status)) {
    why = "changed since it was listed";
    return false;
  }
  if (unlinkat(file.folder->fd, file.name.c_str(), 0) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

bool still_there(const ListedFile& file) {
  struct stat now {};
  return fstatat(file.folder->fd, file.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == file.status.st_dev && now.st_ino == file.status.st_ino;
}

}  // namespace brivantor::system_helper
