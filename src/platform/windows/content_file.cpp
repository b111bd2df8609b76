#include "platform/content_file.h"

#include <algorithm>
#include <utility>

#include "platform/path_separator.h"
#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

using windows_side::handle_of;
using windows_side::int_of;
using windows_side::UniqueHandle;
using windows_side::wide_path_of;

// Windows opens by full path: the folder keeps its path, checked once to be a folder and no
// junction, and each file's own handle is checked against the walk's identity.
Expected<ContentFolder> ContentFolder::open(const std::string& path) {
  using Result = Expected<ContentFolder>;
  const auto wide = wide_path_of(path);
  if (!wide) return Result::failure(system_message(ERROR_INVALID_NAME));
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Result::failure(system_message(GetLastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Result::failure("not a folder");
  }
  return ContentFolder(-1, path);
}

ContentFolder::ContentFolder(ContentFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

ContentFolder& ContentFolder::operator=(ContentFolder&& other) noexcept {
  if (this != &other) {
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

ContentFolder::~ContentFolder() = default;

Expected<ContentFile> ContentFolder::open_file(const std::string& name,
                                               FileIdentity identity) const {
  using Result = Expected<ContentFile>;
  if (!windows_side::is_single_name(name))
    return Result::failure(system_message(ERROR_INVALID_NAME));
  const std::string path = !path_.empty() && is_path_separator(path_.back())
                               ? path_ + name
                               : path_ + kPathSeparator + name;
  const auto wide = wide_path_of(path);
  if (!wide) return Result::failure(system_message(ERROR_INVALID_NAME));
  UniqueHandle handle(CreateFileW(
      wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle.valid()) return Result::failure(system_message(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle.get(), &info)) {
    return Result::failure(system_message(GetLastError()));
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return Result::failure("not a regular file");
  }
  const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  if (info.dwVolumeSerialNumber != identity.device || index != identity.inode) {
    return Result::failure("the file was replaced");
  }
  ContentFile file(int_of(handle.release()));
  file.size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  const UnixTime modified = unix_time_of(info.ftLastWriteTime);
  file.modified_seconds_ = modified.seconds;
  file.modified_nanoseconds_ = modified.nanoseconds;
  return file;
}

ContentFile::ContentFile(ContentFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      size_(other.size_),
      modified_seconds_(other.modified_seconds_),
      modified_nanoseconds_(other.modified_nanoseconds_) {}

ContentFile& ContentFile::operator=(ContentFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
    handle_ = std::exchange(other.handle_, -1);
    size_ = other.size_;
    modified_seconds_ = other.modified_seconds_;
    modified_nanoseconds_ = other.modified_nanoseconds_;
  }
  return *this;
}

ContentFile::~ContentFile() {
  if (handle_ != -1) CloseHandle(handle_of(handle_));
}

Expected<std::size_t> ContentFile::read_at(std::uint64_t offset, char* buffer,
                                           std::size_t size) const {
  std::size_t filled = 0;
  while (filled < size) {
    const std::uint64_t at = offset + filled;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - filled, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_of(handle_), buffer + filled, want, &got, &where)) {
      const DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return Expected<std::size_t>::failure(system_message(code));
    }
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

}  // namespace brivantor::platform

namespace brivantor::platform {

// Windows reads one file after another.
struct BlockReader::Batching {};

BlockReader::BlockReader() = default;
BlockReader::~BlockReader() = default;

void BlockReader::read(std::span<BlockRead> reads) { read_blocks_one_by_one(reads); }

}  // namespace brivantor::platform
