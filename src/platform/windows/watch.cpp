#include "platform/watch.h"

namespace brivantor::platform {

// Watching folders (ReadDirectoryChangesW) is not built for Windows yet.
Expected<std::unique_ptr<FolderWatch>> FolderWatch::create() {
  return Expected<std::unique_ptr<FolderWatch>>::failure(
      "watching folders is not supported on this system yet");
}

void wake_on_termination(FolderWatch&, volatile std::sig_atomic_t&) {}

}  // namespace brivantor::platform
