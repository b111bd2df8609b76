#pragma once

// The user's desktop session: where per-user settings and running-session files go, one running
// copy of a helper per user, and starting a helper that outlives its starter.

#include <optional>
#include <string>

#include "core/expected.h"
#include "platform/processes.h"

namespace brivantor::platform {

// The per-user settings folder (XDG config home; the roaming application data on Windows).
std::optional<std::string> user_config_folder();

// The per-user runtime folder ($XDG_RUNTIME_DIR when it is an absolute folder owned by the user
// that nobody else may enter).
std::optional<std::string> user_runtime_folder();

// Writes `content` as `folder/name`, creating `folder` (owner only) when missing: a fresh file
// renamed over the old one, so a link found there is replaced, never written through.
Status write_user_file(const std::string& folder, const std::string& name,
                       const std::string& content, unsigned mode);

// Removes `folder/name` when it is there; a missing file is no error.
Status remove_user_file(const std::string& folder, const std::string& name);

// Held while this object lives: a lock file that another process of this user can test.
class InstanceLock {
 public:
  InstanceLock() = default;
  explicit InstanceLock(int handle) : handle_(handle) {}
  InstanceLock(InstanceLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

 private:
  int handle_ = -1;
};

// Takes the lock at `path` and writes this process's id into it. Fails with "held by PID" when
// another process holds it, or with the reason.
Expected<InstanceLock> take_instance_lock(const std::string& path);

// The process id written by the holder of the lock at `path`, when one holds it.
std::optional<long> instance_lock_holder(const std::string& path);

// Asks the process `pid` to end (SIGTERM; on Windows not supported).
Status ask_to_end(long pid);

// Starts `run` detached from this process (its own session, no terminal, standard streams to the
// null device) and does not wait for it.
Status start_detached(const ChildRun& run);

}  // namespace brivantor::platform
