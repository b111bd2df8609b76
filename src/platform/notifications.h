#pragma once

// Desktop notifications through the session's notification service
// (org.freedesktop.Notifications). Callers fall back to their own output when none is shown.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/expected.h"

namespace brivantor::platform {

enum class Urgency { Low, Normal, Critical };

struct NotificationAction {
  std::string key;    // what the handler receives when the person picks it
  std::string label;  // what the button reads
};

struct Notification {
  std::string summary;
  std::string body;
  Urgency urgency = Urgency::Normal;
  // Offered only where the server says it shows actions; plain text otherwise.
  std::vector<NotificationAction> actions;
};

// How long one notice may take, connecting to the bus included.
inline constexpr int kNotificationLimitMs = 5000;

// Shows `notice`; the value is the server's id for it. Fails with the reason (no session bus, no
// server, a server that refused, or no answer within `limit_ms`) and never blocks longer.
Expected<std::uint32_t> show_notification(const Notification& notice,
                                          int limit_ms = kNotificationLimitMs);

// Called with a notification's id and the key of the action the person picked.
using ActionHandler = std::function<void(std::uint32_t id, const std::string& key)>;

// Starts listening, on a thread of its own, for actions picked on this process's notifications.
// Fails when there is no session bus (or it does not answer within `limit_ms`); the handler is
// then never called.
Status listen_for_notification_actions(ActionHandler handler, int limit_ms = kNotificationLimitMs);

}  // namespace brivantor::platform
