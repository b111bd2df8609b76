#include "commands/guard/notifier.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace brivantor {
namespace {

// How long the end of the guard waits for the notices still queued.
constexpr auto kLastNoticesWait = std::chrono::milliseconds(platform::kNotificationLimitMs + 1000);

struct Pending {
  platform::Notification notice;
  Notifier::Shown shown;
};

}  // namespace

// Shared with the thread, which may outlive the Notifier when a call hangs past every bound.
struct Notifier::Shared {
  std::size_t capacity;
  Show show;
  Undelivered undelivered;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Pending> waiting;
  bool closing = false;
  bool finished = false;
  // The owner stopped waiting: callbacks that touch the owner's state run no more.
  bool abandoned = false;

  void run() {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return closing || !waiting.empty(); });
      if (waiting.empty() || abandoned) break;
      Pending next = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      const auto shown = show(next.notice);
      lock.lock();
      if (abandoned) break;
      // Both quick: a shown notice's id is noted, an undelivered one written down.
      if (shown && next.shown) next.shown(*shown);
      if (!shown) undelivered(next.notice, shown.error());
    }
    finished = true;
    changed.notify_all();
  }
};

Notifier::Notifier(std::size_t capacity, Show show, Undelivered undelivered)
    : shared_(std::make_shared<Shared>()) {
  shared_->capacity = capacity;
  shared_->show = std::move(show);
  shared_->undelivered = std::move(undelivered);
  std::thread([shared = shared_] { shared->run(); }).detach();
}

Notifier::~Notifier() {
  std::unique_lock lock(shared_->mutex);
  shared_->closing = true;
  shared_->changed.notify_all();
  if (!shared_->changed.wait_for(lock, kLastNoticesWait, [this] { return shared_->finished; })) {
    for (const auto& left : shared_->waiting) shared_->undelivered(left.notice, "guard ending");
    shared_->abandoned = true;
  }
}

bool Notifier::post(platform::Notification notice, Shown shown) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->waiting.size() >= shared_->capacity) {
    shared_->undelivered(notice, "too many notices waiting");
    return false;
  }
  shared_->waiting.push_back({std::move(notice), std::move(shown)});
  shared_->changed.notify_one();
  return true;
}

}  // namespace brivantor
