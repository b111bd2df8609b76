#include "platform/user_records.h"

#include <windows.h>

#include "platform/folders.h"
#include "platform/windows/handles.h"
#include "platform/windows/ownership.h"
#include "platform/windows/private_folders.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using windows_side::make_private_folders;

using windows_side::UniqueHandle;

std::string system_words() { return "Windows error " + std::to_string(GetLastError()); }

bool own_regular_file(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  const auto facts = windows_side::facts_of(file);
  return facts && windows_side::kind_of(facts->attributes, facts->reparse_tag) == EntryKind::File &&
         windows_side::owned_by_current_user(file, false);
}

UniqueHandle open_for_append(const std::wstring& path) {
  UniqueHandle file(CreateFileW(
      path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | READ_CONTROL | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr));
  if (file.valid() && !own_regular_file(file.get())) return UniqueHandle();
  return file;
}

// Held while a writer measures, rotates and appends (see the header); released when the handle
// closes, whatever ends the process.
UniqueHandle locked_beside(const std::wstring& path) {
  UniqueHandle lock(CreateFileW((path + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!lock.valid() || !own_regular_file(lock.get())) return UniqueHandle();
  OVERLAPPED whole{};
  if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    return UniqueHandle();
  }
  return lock;
}

std::optional<std::string> program_folder_in_local_data() {
  const auto data = local_data_folder();
  if (!data) return std::nullopt;
  return data->path + "\\brivantor";
}

}  // namespace

std::optional<std::string> program_config_folder() { return program_folder_in_local_data(); }
std::optional<std::string> program_state_folder() { return program_folder_in_local_data(); }

UserFile read_user_file(const std::string& path, std::uint64_t largest) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return {UserFileState::Refused, {}};
  UniqueHandle file(CreateFileW(wide->c_str(), GENERIC_READ | READ_CONTROL,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD code = GetLastError();
    const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return {missing ? UserFileState::Missing : UserFileState::Refused, {}};
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return {UserFileState::Refused, {}};
  const auto facts = windows_side::facts_of(file.get());
  if (!facts || windows_side::kind_of(facts->attributes, facts->reparse_tag) != EntryKind::File ||
      facts->size > largest) {
    return {UserFileState::Refused, {}};
  }
  if (!windows_side::owned_by_current_user(file.get(), false)) return {UserFileState::NotOwned, {}};
  std::string bytes(static_cast<std::size_t>(facts->size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    DWORD got = 0;
    const std::size_t left = bytes.size() - filled;
    if (!ReadFile(file.get(), bytes.data() + filled,
                  left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left), &got, nullptr) ||
        got == 0) {
      break;
    }
    filled += got;
  }
  bytes.resize(filled);
  return {UserFileState::Read, std::move(bytes)};
}

Status append_user_file(const std::string& path, std::string_view bytes,
                        std::uint64_t rotate_past) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return Status::failure("invalid path");
  const auto separator = wide->find_last_of(L"\\/");
  if (separator == std::wstring::npos || !make_private_folders(wide->substr(0, separator))) {
    return Status::failure(system_words());
  }
  const UniqueHandle lock = locked_beside(*wide);
  if (!lock.valid()) return Status::failure("the lock file could not be held");
  UniqueHandle file = open_for_append(*wide);
  if (!file.valid()) return Status::failure("not the user's own file");
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) &&
      static_cast<std::uint64_t>(size.QuadPart) >= rotate_past) {
    file = UniqueHandle();
    const auto older = wide_of(path + ".1");
    if (!older || !MoveFileExW(wide->c_str(), older->c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return Status::failure(system_words());
    }
    file = open_for_append(*wide);
    if (!file.valid()) return Status::failure("not the user's own file");
  }
  std::string line;
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    char last = '\n';
    OVERLAPPED at{};
    const auto offset = static_cast<std::uint64_t>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (ReadFile(file.get(), &last, 1, &got, &at) && got == 1 && last != '\n') line = "\n";
  }
  line.append(bytes);
  if (line.size() > 0x40000000) return Status::failure("record too large");
  DWORD written = 0;
  if (!WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size()) {
    return Status::failure(system_words());
  }
  return {};
}

Status move_user_file(const std::string& from, const std::string& to) {
  const auto wide_from = wide_of(from);
  const auto wide_to = wide_of(to);
  if (!wide_from || !wide_to || wide_from->empty() || wide_to->empty())
    return Status::failure("invalid path");
  if (!MoveFileExW(wide_from->c_str(), wide_to->c_str(), 0)) return Status::failure(system_words());
  return {};
}

Status remove_user_file(const std::string& path) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return Status::failure("invalid path");
  if (DeleteFileW(wide->c_str())) return {};
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
  return Status::failure(system_words());
}

Status write_new_file(const std::string& path, std::string_view bytes) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return Status::failure("invalid path");
  UniqueHandle file(CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return Status::failure(system_words());
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), piece, &written, nullptr) || written == 0) {
      file = UniqueHandle();
      DeleteFileW(wide->c_str());
      return Status::failure(system_words());
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace brivantor::platform
