#include "platform/settings_file.h"

#include <windows.h>

#include "platform/windows/handles.h"
#include "platform/windows/ownership.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

using windows_side::UniqueHandle;

SettingsFile read_settings_file(const std::string& path, std::size_t max_bytes) {
  SettingsFile file;
  const auto wide = windows_side::wide_path_of(path);
  if (!wide || wide->empty()) return file;
  // The checks look at the file that was opened (the entry itself, not a link's target).
  UniqueHandle handle(CreateFileW(wide->c_str(), GENERIC_READ | READ_CONTROL,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid() || GetFileType(handle.get()) != FILE_TYPE_DISK) return file;
  const auto facts = windows_side::facts_of(handle.get());
  if (!facts || windows_side::kind_of(facts->attributes, facts->reparse_tag) != EntryKind::File) {
    return file;
  }
  if (!windows_side::owned_by_current_user(handle.get(), true)) {
    file.state = SettingsFileState::NotOwned;
    return file;
  }
  if (facts->size > max_bytes) return file;
  std::string text;
  char buffer[8192];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) return file;
    if (got == 0) break;
    if (text.size() + got > max_bytes) return file;
    text.append(buffer, got);
  }
  file.state = SettingsFileState::Read;
  file.content = std::move(text);
  return file;
}

}  // namespace brivantor::platform
