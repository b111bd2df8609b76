#include "platform/start_folder.h"

#include <windows.h>

#include "platform/windows/handles.h"

namespace brivantor::platform {

Expected<Folder> open_start_folder(const std::string& path) {
  auto folder = Folder::open(path);
  // The open's own last error, read before anything else can change it.
  if (!folder) return Expected<Folder>::failure(windows_side::error_text(GetLastError()));
  return std::move(*folder);
}

}  // namespace brivantor::platform
