#include "platform/cache_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/linux/environment.h"
#include "platform/linux/private_folders.h"
#include "platform/uuid.h"

namespace brivantor::platform {
namespace {

using linux_side::make_private_folders;
using linux_side::parent_of;

bool write_all(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::string> program_cache_folder() {
  const auto cache_home = linux_side::xdg_folder("XDG_CACHE_HOME", "/.cache");
  if (!cache_home) return std::nullopt;
  return *cache_home + "/brivantor";
}

std::optional<std::string> read_private_file(const std::string& path, std::uint64_t largest) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat info {};
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
      info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
      static_cast<std::uint64_t>(info.st_size) <= largest) {
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    // A file that shrank or grew while being read is not the file that was checked.
    char extra = 0;
    if (filled == bytes.size() && ::read(descriptor, &extra, 1) == 0) content = std::move(bytes);
  }
  ::close(descriptor);
  return content;
}

bool replace_private_file(const std::string& path, std::initializer_list<std::string_view> pieces) {
  if (path.find('\0') != std::string::npos) return false;
  const std::string folder = parent_of(path);
  if (!make_private_folders(folder)) return false;

  // A name of its own per writer, so two processes saving at once never write into one file.
  const std::string fresh = path + "." + random_uuid() + ".new";
  const int descriptor =
      ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return false;
  bool written = true;
  for (const std::string_view piece : pieces) written = written && write_all(descriptor, piece);
  written = ::close(descriptor) == 0 && written;
  if (!written || ::rename(fresh.c_str(), path.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace brivantor::platform
