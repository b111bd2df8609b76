#include "platform/regular_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace brivantor::platform {
namespace {

class Handle {
 public:
  explicit Handle(int fd) : fd_(fd) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The folder that holds the last name of `relative`, each step opened without following links.
struct Parent {
  int fd = -1;
  std::string name;
};

std::optional<Parent> open_parent(const std::string& folder, const std::string& relative) {
  int current = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return std::nullopt;
  std::size_t start = 0;
  for (;;) {
    const auto slash = relative.find('/', start);
    if (slash == std::string::npos) break;
    const std::string step = relative.substr(start, slash - start);
    start = slash + 1;
    if (step.empty()) continue;
    const int next =
        ::openat(current, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(current);
    if (next < 0) return std::nullopt;
    current = next;
  }
  return Parent{current, relative.substr(start)};
}

}  // namespace

std::optional<std::string> resolve_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

std::optional<std::uint64_t> regular_file_size(const std::string& folder,
                                               const std::string& relative) {
  const auto parent = open_parent(folder, relative);
  if (!parent) return std::nullopt;
  const Handle holder(parent->fd);
  struct stat info {};
  if (::fstatat(holder.get(), parent->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool read_regular_file(const std::string& folder, const std::string& relative,
                       const std::function<bool(const char* data, std::size_t size)>& block) {
  const auto parent = open_parent(folder, relative);
  if (!parent) return false;
  const Handle holder(parent->fd);
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
  const Handle file(::openat(holder.get(), parent->name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::array<char, std::size_t{64} * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!block(buffer.data(), static_cast<std::size_t>(got))) return true;
  }
}

}  // namespace brivantor::platform
