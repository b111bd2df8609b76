#include "platform/start_folder.h"

#include <cerrno>
#include <system_error>

namespace brivantor::platform {

Expected<Folder> open_start_folder(const std::string& path) {
  auto folder = Folder::open(path);
  // Nothing runs between the failed open and this read of its reason.
  if (!folder) return Expected<Folder>::failure(std::generic_category().message(errno));
  return std::move(*folder);
}

}  // namespace brivantor::platform
