#include "platform/named_file.h"

#include <windows.h>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

using windows_side::handle_of;
using windows_side::int_of;
using windows_side::UniqueHandle;

namespace windows_side {

// Opens the file the user named (links followed) for reading, when it is a regular file on a
// disk: device names such as CON or NUL and pipes are refused. `error` says why not, and
// `not_regular` is set when the refusal is for what the file is rather than for reaching it.
UniqueHandle open_named_regular_file(const std::string& path, std::string& error,
                                     bool& not_regular) {
  const auto wide = windows_side::wide_path_of(path);
  if (!wide || wide->empty()) {
    error = system_message(ERROR_INVALID_NAME);
    return UniqueHandle();
  }
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = system_message(GetLastError());
    return UniqueHandle();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = system_message(ERROR_DIRECTORY);
    return UniqueHandle();
  }
  UniqueHandle file(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    error = system_message(GetLastError());
    return UniqueHandle();
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    error = "not a regular file";
    not_regular = true;
    return UniqueHandle();
  }
  return file;
}

}  // namespace windows_side

NamedFileSize named_file_size(const std::string& path) {
  const auto wide = windows_side::wide_path_of(path);
  if (!wide || wide->empty()) return {std::nullopt, system_message(ERROR_INVALID_NAME)};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
    return {std::nullopt, system_message(GetLastError())};
  }
  return {(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, {}};
}

bool named_file_exists(const std::string& path) {
  const auto wide = windows_side::wide_path_of(path);
  return wide && !wide->empty() && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<NamedFile> NamedFile::open(const std::string& path, std::string& error) {
  bool not_regular = false;
  UniqueHandle file = windows_side::open_named_regular_file(path, error, not_regular);
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) {
    error = system_message(GetLastError());
    return std::nullopt;
  }
  return NamedFile(int_of(file.release()), static_cast<std::uint64_t>(size.QuadPart));
}

NamedFile::NamedFile(NamedFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = -1;
}

NamedFile& NamedFile::operator=(NamedFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
    handle_ = other.handle_;
    size_ = other.size_;
    other.handle_ = -1;
  }
  return *this;
}

NamedFile::~NamedFile() {
  if (handle_ != -1) CloseHandle(handle_of(handle_));
}

std::optional<std::size_t> NamedFile::read(char* buffer, std::size_t capacity) {
  DWORD got = 0;
  const DWORD wanted = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
  if (!ReadFile(handle_of(handle_), buffer, wanted, &got, nullptr)) return std::nullopt;
  return got;
}

}  // namespace brivantor::platform
