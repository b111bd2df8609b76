#include "platform/regular_file.h"

#include <windows.h>

#include <array>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using windows_side::UniqueHandle;

// The regular file at `relative` below `folder`, reached one name at a time without links.
UniqueHandle open_below(const std::string& folder, const std::string& relative,
                        ACCESS_MASK access) {
  DWORD error = 0;
  UniqueHandle start = windows_side::open_folder_path(folder, true, error);
  if (!start.valid()) return UniqueHandle();
  auto parent = windows_side::open_parent_below(std::move(start), relative);
  if (!parent.folder.valid()) return UniqueHandle();
  UniqueHandle file = windows_side::open_in_folder(
      parent.folder.get(), parent.name, access | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
      FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, error);
  if (!file.valid()) return UniqueHandle();
  const auto facts = windows_side::facts_of(file.get());
  if (!facts || windows_side::kind_of(facts->attributes, facts->reparse_tag) != EntryKind::File) {
    return UniqueHandle();
  }
  return file;
}

}  // namespace

std::optional<std::string> resolve_path(const std::string& path) {
  const auto wide = windows_side::wide_path_of(path);
  if (!wide || wide->empty()) return std::nullopt;
  UniqueHandle handle(CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, windows_side::kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return std::nullopt;
  std::wstring resolved(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(
      handle.get(), resolved.data(), static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
  if (length == 0 || length >= resolved.size()) return std::nullopt;
  resolved.resize(length);
  if (resolved.starts_with(L"\\\\?\\UNC\\")) {
    resolved.replace(0, 8, L"\\\\");
  } else if (resolved.starts_with(L"\\\\?\\")) {
    resolved.erase(0, 4);
  }
  return utf8_of(resolved);
}

std::optional<std::uint64_t> regular_file_size(const std::string& folder,
                                               const std::string& relative) {
  const UniqueHandle file = open_below(folder, relative, 0);
  if (!file.valid()) return std::nullopt;
  const auto facts = windows_side::facts_of(file.get());
  if (!facts) return std::nullopt;
  return facts->size;
}

bool read_regular_file(const std::string& folder, const std::string& relative,
                       const std::function<bool(const char* data, std::size_t size)>& block) {
  const UniqueHandle file = open_below(folder, relative, FILE_READ_DATA);
  if (!file.valid()) return false;
  std::array<char, std::size_t{64} * 1024> buffer;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return false;
    }
    if (got == 0) return true;
    if (!block(buffer.data(), got)) return true;
  }
}

}  // namespace brivantor::platform
