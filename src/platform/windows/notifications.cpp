#include "platform/notifications.h"

namespace brivantor::platform {

// Windows shows notifications through its own toast service, which is not built yet.
Expected<std::uint32_t> show_notification(const Notification&, int) {
  return Expected<std::uint32_t>::failure("notifications are not supported on this system yet");
}

Status listen_for_notification_actions(ActionHandler, int) {
  return Status::failure("notifications are not supported on this system yet");
}

}  // namespace brivantor::platform
