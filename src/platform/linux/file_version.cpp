#include "platform/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace brivantor::platform {
namespace {

std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileVersion version_of(const struct stat& info) {
  return {{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
          static_cast<std::uint64_t>(info.st_size),
          nanoseconds(info.st_mtim),
          nanoseconds(info.st_ctim)};
}

}  // namespace

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), version_(other.version_) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    version_ = other.version_;
  }
  return *this;
}

OpenedFile::~OpenedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool OpenedFile::unchanged() const {
  struct stat info {};
  return descriptor_ >= 0 && ::fstat(descriptor_, &info) == 0 && version_of(info) == version_;
}

std::variant<OpenedFile, OpenRefusal> open_regular_file(const std::string& path) {
  struct stat info {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) {
    return OpenRefusal::Missing;
  }
  if (S_ISDIR(info.st_mode)) return OpenRefusal::Folder;
  if (!S_ISREG(info.st_mode)) return OpenRefusal::NotRegular;

  // Non-blocking, so that a FIFO swapped in after the check above cannot hang the open.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return errno == EACCES ? OpenRefusal::Denied : OpenRefusal::Unreadable;
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return OpenRefusal::Unreadable;
  }
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  return OpenedFile(descriptor, version_of(info));
}

std::variant<OpenedFile, OpenRefusal> open_regular_entry(const std::string& path) {
  struct stat info {};
  if (path.find('\0') != std::string::npos || ::lstat(path.c_str(), &info) != 0) {
    return OpenRefusal::Missing;
  }
  if (S_ISDIR(info.st_mode)) return OpenRefusal::Folder;
  if (!S_ISREG(info.st_mode)) return OpenRefusal::NotRegular;
  const int descriptor =
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ELOOP) return OpenRefusal::NotRegular;  // swapped for a link since the check
    return errno == EACCES ? OpenRefusal::Denied : OpenRefusal::Unreadable;
  }
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return OpenRefusal::Unreadable;
  }
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  return OpenedFile(descriptor, version_of(info));
}

}  // namespace brivantor::platform
