#pragma once

// Lets through at most one progress report per interval, whichever thread asks: long walks and
// searches report often enough to show movement without flooding the page with events.

#include <atomic>
#include <chrono>

namespace brivantor {

class ProgressPacer {
 public:
  using Clock = std::chrono::steady_clock;
  // The first report is due at once.
  ProgressPacer(Clock::duration interval, Clock::time_point start)
      : interval_(interval.count()), last_((start - interval).time_since_epoch().count()) {}

  bool due(Clock::time_point now) {
    const Clock::rep ticks = now.time_since_epoch().count();
    Clock::rep last = last_.load();
    while (ticks - last >= interval_) {
      if (last_.compare_exchange_weak(last, ticks)) return true;
    }
    return false;
  }

 private:
  Clock::rep interval_;
  std::atomic<Clock::rep> last_;
};

}  // namespace brivantor
