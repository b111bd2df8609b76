#include "platform/linux/test_hooks.h"
#include "platform/platform.h"

namespace brivantor::platform {

std::string system_drive() { return linux_side::system_root(); }

std::optional<std::string> system_log_folder() { return "/var/log"; }

std::optional<std::string> recycle_bin_folder() {
  const auto data = local_app_data_folder();
  if (!data) return std::nullopt;
  return *data + "/Trash/files";
}

std::string system_signature_folder() { return "/var/lib/clamav"; }

}  // namespace brivantor::platform
