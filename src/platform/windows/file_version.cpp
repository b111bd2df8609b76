#include "platform/file_version.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace windows_side {
UniqueHandle open_named_regular_file(const std::string& path, std::string& error,
                                     bool& not_regular);
}

namespace {

std::int64_t nanoseconds_of(std::int64_t ticks_since_1601) {
  constexpr std::int64_t kEpochDifference = 116444736000000000LL;
  return (ticks_since_1601 - kEpochDifference) * 100;
}

std::optional<FileVersion> version_of(HANDLE file) {
  const auto facts = windows_side::facts_of(file);
  if (!facts) return std::nullopt;
  FileVersion version;
  version.identity = FileIdentity{facts->volume, facts->index};
  version.size = facts->size;
  const auto written =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(facts->written.dwHighDateTime) << 32) |
                                facts->written.dwLowDateTime);
  version.modified_ns = nanoseconds_of(written);
  version.changed_ns = nanoseconds_of(facts->changed);
  return version;
}

}  // namespace

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : descriptor_(other.descriptor_), version_(other.version_) {
  other.descriptor_ = -1;
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) _close(descriptor_);
    descriptor_ = other.descriptor_;
    version_ = other.version_;
    other.descriptor_ = -1;
  }
  return *this;
}

OpenedFile::~OpenedFile() {
  if (descriptor_ >= 0) _close(descriptor_);
}

bool OpenedFile::unchanged() const {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
  if (handle == INVALID_HANDLE_VALUE) return false;
  const auto now = version_of(handle);
  return now && *now == version_;
}

std::variant<OpenedFile, OpenRefusal> open_regular_file(const std::string& path) {
  const auto wide = windows_side::wide_path_of(path);
  if (!wide || wide->empty()) return OpenRefusal::Missing;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OpenRefusal::Missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenRefusal::Folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return OpenRefusal::NotRegular;
  std::string error;
  bool not_regular = false;
  windows_side::UniqueHandle file = windows_side::open_named_regular_file(path, error, not_regular);
  if (!file.valid()) {
    const DWORD code = GetLastError();
    if (not_regular) return OpenRefusal::NotRegular;
    return code == ERROR_ACCESS_DENIED ? OpenRefusal::Denied : OpenRefusal::Unreadable;
  }
  const auto version = version_of(file.get());
  if (!version) return OpenRefusal::Unreadable;
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return OpenRefusal::Unreadable;
  file.release();  // the descriptor owns it now
  return OpenedFile(descriptor, *version);
}

std::variant<OpenedFile, OpenRefusal> open_regular_entry(const std::string& path) {
  const auto wide = windows_side::wide_path_of(path);
  if (!wide || wide->empty()) return OpenRefusal::Missing;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return OpenRefusal::Missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenRefusal::Folder;
  if ((attributes & (FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return OpenRefusal::NotRegular;
  }
  // The reparse point itself is opened, so one swapped in since the check is seen, not followed.
  windows_side::UniqueHandle file(
      CreateFileW(wide->c_str(), GENERIC_READ, windows_side::kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    return GetLastError() == ERROR_ACCESS_DENIED ? OpenRefusal::Denied : OpenRefusal::Unreadable;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
      (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return OpenRefusal::NotRegular;
  }
  const auto version = version_of(file.get());
  if (!version) return OpenRefusal::Unreadable;
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return OpenRefusal::Unreadable;
  file.release();
  return OpenedFile(descriptor, *version);
}

}  // namespace brivantor::platform
