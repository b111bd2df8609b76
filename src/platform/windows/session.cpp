#include "platform/session.h"

#include "platform/folders.h"

namespace brivantor::platform {
namespace {
constexpr const char* kNotSupported = "not supported on this system yet";
}

std::optional<std::string> user_config_folder() {
  if (auto folder = roaming_data_folder()) return folder->path;
  return std::nullopt;
}

// The guard and its lock are not built for Windows yet.
std::optional<std::string> user_runtime_folder() { return std::nullopt; }

Status write_user_file(const std::string&, const std::string&, const std::string&, unsigned) {
  return Status::failure(kNotSupported);
}

Status remove_user_file(const std::string&, const std::string&) {
  return Status::failure(kNotSupported);
}

InstanceLock::~InstanceLock() = default;

Expected<InstanceLock> take_instance_lock(const std::string&) {
  return Expected<InstanceLock>::failure(kNotSupported);
}

std::optional<long> instance_lock_holder(const std::string&) { return std::nullopt; }

Status ask_to_end(long) { return Status::failure(kNotSupported); }

Status start_detached(const ChildRun&) { return Status::failure(kNotSupported); }

}  // namespace brivantor::platform
