#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace brivantor::platform {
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
