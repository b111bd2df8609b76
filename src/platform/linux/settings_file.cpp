#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brivantor::platform {
namespace {

bool owned_by_user(const struct stat& info) {
  const bool owner = info.st_uid == ::geteuid() || info.st_uid == 0;
  return owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

SettingsFile read_settings_file(const std::string& path, std::size_t max_bytes) {
  SettingsFile file;
  // The checks look at the file that was opened, so that it cannot be swapped after them.
  const int handle =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (handle < 0) return file;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    return file;
  }
  if (!owned_by_user(info)) {
    ::close(handle);
    file.state = SettingsFileState::NotOwned;
    return file;
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(handle, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || text.size() + static_cast<std::size_t>(got) > max_bytes) {
      ::close(handle);
      return file;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(handle);
  file.state = SettingsFileState::Read;
  file.content = std::move(text);
  return file;
}

}  // namespace brivantor::platform
