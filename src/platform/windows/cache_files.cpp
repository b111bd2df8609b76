#include "platform/cache_files.h"

#include <windows.h>

#include "platform/uuid.h"
#include "platform/windows/handles.h"
#include "platform/windows/ownership.h"
#include "platform/windows/private_folders.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using windows_side::make_private_folders;

using windows_side::UniqueHandle;

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::optional<std::string> read_private_file(const std::string& path, std::uint64_t largest) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return std::nullopt;
  UniqueHandle file(CreateFileW(wide->c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  const auto facts = windows_side::facts_of(file.get());
  if (!facts || windows_side::kind_of(facts->attributes, facts->reparse_tag) != EntryKind::File ||
      facts->links != 1 || facts->size > largest ||
      !windows_side::owned_by_current_user(file.get(), false)) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(facts->size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    DWORD got = 0;
    const std::size_t left = bytes.size() - filled;
    if (!ReadFile(file.get(), bytes.data() + filled,
                  left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left), &got, nullptr) ||
        got == 0) {
      return std::nullopt;
    }
    filled += got;
  }
  // A file that grew while being read is not the file that was checked.
  char extra = 0;
  DWORD more = 0;
  if (!ReadFile(file.get(), &extra, 1, &more, nullptr) || more != 0) return std::nullopt;
  return bytes;
}

bool replace_private_file(const std::string& path, std::initializer_list<std::string_view> pieces) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return false;
  const auto separator = wide->find_last_of(L"\\/");
  if (separator == std::wstring::npos || !make_private_folders(wide->substr(0, separator)))
    return false;
  // A name of its own per writer, so two processes saving at once never write into one file.
  const auto fresh = wide_of(path + "." + random_uuid() + ".new");
  if (!fresh) return false;
  bool written = false;
  {
    UniqueHandle file(CreateFileW(fresh->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    written = true;
    for (const std::string_view piece : pieces) written = written && write_all(file.get(), piece);
    written = written && FlushFileBuffers(file.get());
  }
  if (!written || !MoveFileExW(fresh->c_str(), wide->c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(fresh->c_str());
    return false;
  }
  return true;
}

}  // namespace brivantor::platform
