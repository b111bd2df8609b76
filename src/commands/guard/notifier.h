#pragma once

// Notices leave the scanning threads through a bounded queue to one thread of their own, so a
// session bus that is slow or never answers delays only the notices, never a verdict or a move.
// A notice that cannot be shown (no server, no answer in time, the queue full) is handed to
// `undelivered`, which keeps it where the person can still read it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/expected.h"
#include "platform/notifications.h"

namespace brivantor {

class Notifier {
 public:
  using Show = std::function<Expected<std::uint32_t>(const platform::Notification&)>;
  using Shown = std::function<void(std::uint32_t id)>;
  using Undelivered =
      std::function<void(const platform::Notification& notice, const std::string& reason)>;

  // `show` runs on the notifier's thread and must be bounded in time itself.
  Notifier(std::size_t capacity, Show show, Undelivered undelivered);
  // Gives the notices still waiting a bounded time to go out, then leaves.
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Never waits. `shown` is called on the notifier's thread with the server's id. False, with
  // the notice handed to `undelivered` at once, when the queue is full.
  bool post(platform::Notification notice, Shown shown = {});

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace brivantor
