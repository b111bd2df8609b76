#include "platform/user_records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/environment.h"
#include "platform/linux/private_folders.h"

namespace brivantor::platform {
namespace {

using linux_side::make_private_folders;
using linux_side::parent_of;

std::string system_words() { return std::strerror(errno); }

bool others_may_write(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// Opens the file for appending when it is the user's own regular file; -1 otherwise.
int open_for_append(const std::string& path, std::string& error) {
  const int handle =
      ::open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (handle < 0) {
    error = system_words();
    return -1;
  }
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      others_may_write(info)) {
    error = "not the user's own file";
    ::close(handle);
    return -1;
  }
  // Never readable by others, even when something loosened it.
  if ((info.st_mode & 077) != 0) ::fchmod(handle, 0600);
  return handle;
}

// Held while a writer measures, rotates and appends, so that writers crossing the bound together
// rotate once and the records of the others land in the new file, never in the renamed one.
class AppendLock {
 public:
  explicit AppendLock(const std::string& path) {
    handle_ = ::open((path + ".lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (handle_ < 0) {
      error_ = system_words();
      return;
    }
    struct stat info {};
    if (::fstat(handle_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      error_ = "the lock file is not the user's own";
      release();
      return;
    }
    int locked = -1;
    do {
      locked = ::flock(handle_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      error_ = system_words();
      release();
    }
  }
  ~AppendLock() { release(); }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

  bool held() const { return handle_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  void release() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
  }
  int handle_ = -1;
  std::string error_;
};

}  // namespace

std::optional<std::string> program_config_folder() {
  const auto config = linux_side::xdg_folder("XDG_CONFIG_HOME", "/.config");
  if (!config) return std::nullopt;
  return *config + "/brivantor";
}

std::optional<std::string> program_state_folder() {
  const auto state = linux_side::xdg_folder("XDG_STATE_HOME", "/.local/state");
  if (!state) return std::nullopt;
  return *state + "/brivantor";
}

UserFile read_user_file(const std::string& path, std::uint64_t largest) {
  UserFile file;
  if (path.find('\0') != std::string::npos) return {UserFileState::Refused, {}};
  const int handle =
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (handle < 0) {
    file.state = errno == ENOENT ? UserFileState::Missing : UserFileState::Refused;
    return file;
  }
  struct stat info {};
  file.state = UserFileState::Refused;
  if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
    if (info.st_uid != ::geteuid() || others_may_write(info)) {
      file.state = UserFileState::NotOwned;
    } else if (static_cast<std::uint64_t>(info.st_size) <= largest) {
      std::string text;
      char buffer[65536];
      bool failed = false;
      for (;;) {
        const ssize_t got = ::read(handle, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || text.size() + static_cast<std::size_t>(got) > largest) {
          failed = true;
          break;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
      }
      if (!failed) file = {UserFileState::Read, std::move(text)};
    }
  }
  ::close(handle);
  return file;
}

Status append_user_file(const std::string& path, std::string_view bytes,
                        std::uint64_t rotate_past) {
  if (path.find('\0') != std::string::npos) return Status::failure("invalid path");
  if (!make_private_folders(parent_of(path))) return Status::failure(system_words());
  const AppendLock lock(path);
  if (!lock.held()) return Status::failure(lock.error());
  std::string error;
  int handle = open_for_append(path, error);
  if (handle < 0) return Status::failure(error);
  struct stat info {};
  if (::fstat(handle, &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= rotate_past) {
    ::close(handle);
    const std::string older = path + ".1";
    if (::rename(path.c_str(), older.c_str()) != 0) return Status::failure(system_words());
    handle = open_for_append(path, error);
    if (handle < 0) return Status::failure(error);
  }
  // A line cut short by a crash is closed first, so that it spoils no record but its own.
  std::string line;
  char last = '\n';
  if (::fstat(handle, &info) == 0 && info.st_size > 0) {
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (reader >= 0) {
      if (::pread(reader, &last, 1, info.st_size - 1) != 1) last = '\n';
      ::close(reader);
    }
  }
  if (last != '\n') line = "\n";
  line.append(bytes);
  // One write: O_APPEND places it whole after whatever another writer appended, and a crash
  // can only cut the last line short.
  ssize_t written = -1;
  do {
    written = ::write(handle, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  const std::string words = written < 0 ? system_words() : "short write";
  ::close(handle);
  if (written != static_cast<ssize_t>(line.size())) return Status::failure(words);
  return {};
}

Status move_user_file(const std::string& from, const std::string& to) {
  if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos)
    return Status::failure("invalid path");
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    return Status::failure(system_words());
  return {};
}

Status remove_user_file(const std::string& path) {
  if (path.find('\0') != std::string::npos) return Status::failure("invalid path");
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return Status::failure(system_words());
}

Status write_new_file(const std::string& path, std::string_view bytes) {
  if (path.find('\0') != std::string::npos) return Status::failure("invalid path");
  const int handle =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return Status::failure(system_words());
  bool written = true;
  while (!bytes.empty()) {
    const ssize_t got = ::write(handle, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      written = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(got));
  }
  const std::string words = written ? std::string() : system_words();
  if (::close(handle) != 0 || !written) {
    ::unlink(path.c_str());
    return Status::failure(words.empty() ? "write failed" : words);
  }
  return {};
}

}  // namespace brivantor::platform
