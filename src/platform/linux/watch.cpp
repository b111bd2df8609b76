#include "platform/watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/folder_listing.h"

namespace brivantor::platform {
namespace {

constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

class InotifyWatch final : public FolderWatch {
 public:
  InotifyWatch(int notify, int wake) : notify_(notify), wake_(wake) {}
  ~InotifyWatch() override {
    ::close(notify_);
    ::close(wake_);
  }

  Status add(const std::string& folder) override {
    std::lock_guard lock(mutex_);
    const std::string resolved = resolved_start_folder(folder);
    const int id = ::inotify_add_watch(notify_, resolved.c_str(), kFolderEvents);
    if (id < 0) return Status::failure(std::strerror(errno));
    folders_[id] = folder;
    return {};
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
      events.push_back({WatchEventKind::FileFinished, found->second, std::string(raw->name)});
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
