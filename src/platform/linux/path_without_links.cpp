#include "platform/linux/path_without_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace brivantor::platform::linux_side {
namespace {

// O_PATH: passing through a folder needs only the right to search it, not to read it.
constexpr int kStepFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string_view> names_of(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t at = 0;
  while (at < path.size()) {
    const auto slash = path.find('/', at);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

}  // namespace

ParentFolder ParentFolder::open(const std::string& path) {
  ParentFolder parent;
  if (path.empty()) {
    parent.error_ = ENOENT;
    return parent;
  }
  int folder = ::open(path.front() == '/' ? "/" : ".", kStepFlags);
  if (folder < 0) {
    parent.error_ = errno;
    return parent;
  }
  std::vector<std::string_view> names = names_of(path);
  // A path ending in a slash names a folder; its last name is then no file to delete.
  const bool ends_in_folder = path.back() == '/';
  const std::size_t steps = names.empty() || ends_in_folder ? names.size() : names.size() - 1;
  for (std::size_t i = 0; i < steps; ++i) {
    const std::string name(names[i]);
    const int next = ::openat(folder, name.c_str(), kStepFlags);
    if (next < 0) {
      parent.error_ = errno;
      struct stat info {};
      parent.stopped_at_link_ = (errno == ENOTDIR || errno == ELOOP) &&
                                ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                S_ISLNK(info.st_mode);
      ::close(folder);
      return parent;
    }
    ::close(folder);
    folder = next;
  }
  parent.handle_ = folder;
  if (steps < names.size()) parent.name_ = std::string(names.back());
  return parent;
}

ParentFolder::ParentFolder(ParentFolder&& other) noexcept
    : handle_(other.handle_),
      name_(std::move(other.name_)),
      error_(other.error_),
      stopped_at_link_(other.stopped_at_link_) {
  other.handle_ = -1;
}

ParentFolder::~ParentFolder() {
  if (handle_ >= 0) ::close(handle_);
}

}  // namespace brivantor::platform::linux_side
