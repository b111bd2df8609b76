#include "platform/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/environment.h"
#include "platform/linux/private_folders.h"

namespace brivantor::platform {
namespace {

// The folder of a user file, made for the user alone; never a link.
bool make_user_folder(const std::string& path) {
  if (path.empty() || path.front() != '/' || !linux_side::make_private_folders(path)) return false;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> user_config_folder() {
  return linux_side::xdg_folder("XDG_CONFIG_HOME", "/.config");
}

std::optional<std::string> user_runtime_folder() {
  auto folder = linux_side::absolute_env("XDG_RUNTIME_DIR");
  if (!folder) return std::nullopt;
  struct stat info {};
  if (::lstat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & 0077) != 0) {
    return std::nullopt;
  }
  return folder;
}

Status write_user_file(const std::string& folder, const std::string& name,
                       const std::string& content, unsigned mode) {
  if (!linux_side::is_single_name(name)) return Status::failure("Invalid file name");
  if (!make_user_folder(folder)) return Status::failure(std::strerror(errno ? errno : ENOTDIR));
  return linux_side::replace_file(folder, name, content, mode);
}

Status remove_user_file(const std::string& folder, const std::string& name) {
  if (!linux_side::is_single_name(name)) return Status::failure("Invalid file name");
  if (::unlink((folder + "/" + name).c_str()) != 0 && errno != ENOENT) {
    return Status::failure(std::strerror(errno));
  }
  return {};
}

InstanceLock::~InstanceLock() {
  if (handle_ >= 0) ::close(handle_);
}

Expected<InstanceLock> take_instance_lock(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return Expected<InstanceLock>::failure(std::strerror(errno));
  InstanceLock lock(handle);
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return Expected<InstanceLock>::failure("Not a lock file of this user: " + path);
  }
  if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    const auto holder = instance_lock_holder(path);
    return Expected<InstanceLock>::failure(holder ? "held by " + std::to_string(*holder)
                                                  : std::string(std::strerror(errno)));
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(handle, 0) != 0 || ::pwrite(handle, pid.data(), pid.size(), 0) < 0) {
    return Expected<InstanceLock>::failure(std::strerror(errno));
  }
  return lock;
}

std::optional<long> instance_lock_holder(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (handle < 0) return std::nullopt;
  std::optional<long> holder;
  struct stat info {};
  // A lock taken by nobody can be taken here for a moment; one that is held cannot.
  if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      ::flock(handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    char text[32] = {};
    const ssize_t got = ::pread(handle, text, sizeof text - 1, 0);
    if (got > 0) {
      char* end = nullptr;
      const long pid = std::strtol(text, &end, 10);
      if (pid > 0 && end != text) holder = pid;
    }
  }
  ::close(handle);
  return holder;
}

Status ask_to_end(long pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGTERM) != 0) {
    return Status::failure(std::strerror(pid <= 0 ? ESRCH : errno));
  }
  return {};
}

Status start_detached(const ChildRun& run) {
  std::vector<std::string> words{run.program};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return Status::failure(std::strerror(errno));
  const pid_t first = ::fork();
  if (first < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return Status::failure(std::strerror(errno));
  }
  if (first == 0) {
    ::close(report[0]);
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    if (!run.working_folder.empty() && ::chdir(run.working_folder.c_str()) != 0) ::_exit(127);
    ::execv(run.program.c_str(), argv.data());
    const int failure = errno;
    (void)!::write(report[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(report[1]);
  int failure = 0;
  const ssize_t got = ::read(report[0], &failure, sizeof failure);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof failure)) return Status::failure(std::strerror(failure));
  return {};
}

}  // namespace brivantor::platform
