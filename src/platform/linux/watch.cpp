#include "platform/watch.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/linux/path_without_links.h"

namespace brivantor::platform {
namespace {

// IN_CREATE: a hard link (a tar's link entries, `ln`) or a linked O_TMPFILE brings a finished file
// under a new name with no close-write in this folder.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// The folder `path` really is, with no link left in its path; nothing when it is not there.
std::optional<std::string> real_folder(const std::string& path, std::string& error) {
  char resolved[PATH_MAX];
  if (path.find('\0') != std::string::npos || ::realpath(path.c_str(), resolved) == nullptr) {
    error = std::strerror(path.find('\0') != std::string::npos ? EINVAL : errno);
    return std::nullopt;
  }
  return std::string(resolved);
}

// Opens `real` walking down one name at a time without following a link, so the folder watched
// is the one that path names now, whatever is swapped in on the way.
int open_folder_without_links(const std::string& real, std::string& error) {
  if (real == "/") return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  auto parent = linux_side::ParentFolder::open(real);
  if (!parent.ok()) {
    error = parent.stopped_at_link() ? "symbolic link in the path refused"
                                     : std::strerror(parent.error());
    return -1;
  }
  const int folder = ::openat(parent.handle(), parent.name().c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) error = std::strerror(errno);
  return folder;
}

class InotifyWatch final : public FolderWatch {
 public:
  InotifyWatch(int notify, int wake) : notify_(notify), wake_(wake) {}
  ~InotifyWatch() override {
    ::close(notify_);
    ::close(wake_);
  }

  Expected<std::string> add(const std::string& folder) override {
    std::string error;
    const auto real = real_folder(folder, error);
    if (!real) return Expected<std::string>::failure(error);
    const int opened = open_folder_without_links(*real, error);
    if (opened < 0) return Expected<std::string>::failure(error);
    // The descriptor's own name leads to the folder opened, never to a path read again.
    const std::string by_handle = "/proc/self/fd/" + std::to_string(opened);
    std::lock_guard lock(mutex_);
    const int id = ::inotify_add_watch(notify_, by_handle.c_str(), kFolderEvents);
    const int added_errno = errno;
    ::close(opened);
    if (id < 0) return Expected<std::string>::failure(std::strerror(added_errno));
    folders_[id] = *real;
    return *real;
  }

  void remove(const std::string& folder) override {
    std::lock_guard lock(mutex_);
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
      if (it->second != folder) continue;
      ::inotify_rm_watch(notify_, it->first);
      folders_.erase(it);
      return;
    }
  }

  std::vector<WatchEvent> wait(int timeout_ms) override {
    std::array<pollfd, 2> polled{pollfd{notify_, POLLIN, 0}, pollfd{wake_, POLLIN, 0}};
    if (::poll(polled.data(), polled.size(), timeout_ms) <= 0) return {};
    if ((polled[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      (void)!::read(wake_, &count, sizeof count);
      return {};
    }
    return read_events();
  }

  void wake() override {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }

 private:
  std::vector<WatchEvent> read_events() {
    alignas(inotify_event) std::array<char, std::size_t{64} * 1024> buffer{};
    const ssize_t got = ::read(notify_, buffer.data(), buffer.size());
    std::vector<WatchEvent> events;
    if (got <= 0) return events;
    std::lock_guard lock(mutex_);
    for (ssize_t at = 0; at < got;) {
      const auto* raw = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + raw->len);
      if ((raw->mask & IN_Q_OVERFLOW) != 0) {
        for (const auto& [id, folder] : folders_) {
          events.push_back({WatchEventKind::Overflow, folder, {}});
        }
        continue;
      }
      const auto found = folders_.find(raw->wd);
      if (found == folders_.end()) continue;
      if ((raw->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
        events.push_back({WatchEventKind::FolderGone, found->second, {}});
        if ((raw->mask & IN_IGNORED) == 0) ::inotify_rm_watch(notify_, raw->wd);
        folders_.erase(found);
        continue;
      }
      if ((raw->mask & IN_ISDIR) != 0 || raw->len == 0) continue;
      const auto kind =
          (raw->mask & IN_CREATE) != 0 ? WatchEventKind::NameAdded : WatchEventKind::FileFinished;
      events.push_back({kind, found->second, std::string(raw->name)});
    }
    return events;
  }

  int notify_;
  int wake_;
  std::mutex mutex_;
  std::map<int, std::string> folders_;
};

InotifyWatch* signalled_watch = nullptr;
volatile std::sig_atomic_t* signalled_stop = nullptr;

void on_termination(int) {
  if (signalled_stop != nullptr) *signalled_stop = 1;
  if (signalled_watch != nullptr) signalled_watch->wake();
}

}  // namespace

Expected<std::unique_ptr<FolderWatch>> FolderWatch::create() {
  const int notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (notify < 0) return Expected<std::unique_ptr<FolderWatch>>::failure(std::strerror(errno));
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    const std::string reason = std::strerror(errno);
    ::close(notify);
    return Expected<std::unique_ptr<FolderWatch>>::failure(reason);
  }
  return std::unique_ptr<FolderWatch>(std::make_unique<InotifyWatch>(notify, wake));
}

void wake_on_termination(FolderWatch& watch, volatile std::sig_atomic_t& stop) {
  signalled_watch = static_cast<InotifyWatch*>(&watch);
  signalled_stop = &stop;
  struct sigaction action {};
  action.sa_handler = on_termination;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace brivantor::platform
