#include <windows.h>
// windows.h first: the shell headers need its types.
#include <shellapi.h>

#include "platform/file_manager.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

Expected<bool> open_in_file_manager(const std::string& folder) {
  const auto wide = wide_of(folder);
  if (!wide || wide->empty()) return Expected<bool>::failure("invalid folder path");
  // Only folders: handing a file to the shell would run it.
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return Expected<bool>::failure(system_message(GetLastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Expected<bool>::failure("not a folder");
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"explore", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) return Expected<bool>::failure("the file manager could not be started");
  return true;
}

}  // namespace brivantor::platform
