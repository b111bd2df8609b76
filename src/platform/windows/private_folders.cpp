#include "platform/windows/private_folders.h"

#include <windows.h>

namespace brivantor::platform::windows_side {

bool make_private_folders(const std::wstring& folder) {
  if (folder.empty()) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const auto separator = folder.find_last_of(L"\\/");
  if (separator != std::wstring::npos && separator > 2 &&
      !make_private_folders(folder.substr(0, separator))) {
    return false;
  }
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace brivantor::platform::windows_side
