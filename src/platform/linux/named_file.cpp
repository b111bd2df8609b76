#include "platform/named_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brivantor::platform {

NamedFileSize named_file_size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {std::nullopt, std::strerror(errno)};
  return {static_cast<std::uint64_t>(info.st_size), {}};
}

bool named_file_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::optional<NamedFile> NamedFile::open(const std::string& path, std::string& error) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (handle < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(handle);
    return std::nullopt;
  }
  return NamedFile(handle, static_cast<std::uint64_t>(info.st_size));
}

NamedFile::NamedFile(NamedFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = -1;
}

NamedFile& NamedFile::operator=(NamedFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = other.handle_;
    size_ = other.size_;
    other.handle_ = -1;
  }
  return *this;
}

NamedFile::~NamedFile() {
  if (handle_ >= 0) ::close(handle_);
}

std::optional<std::size_t> NamedFile::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(handle_, buffer, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

}  // namespace brivantor::platform
