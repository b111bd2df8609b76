#include "platform/content_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/linux/content_open.h"
#include "platform/linux/private_folders.h"

namespace brivantor::platform {
namespace {

using linux_side::is_single_name;

constexpr off_t kReadAheadFrom = off_t{1} << 20;
constexpr int kFlags = linux_side::kContentOpenFlags;

std::string error_text(int code) { return std::generic_category().message(code); }

int open_without_atime(int folder, const std::string& name) {
  // Reading for a comparison is no use of the file: leave its access time when allowed (own files).
  const int handle = ::openat(folder, name.c_str(), kFlags | O_NOATIME);
  if (handle >= 0 || errno != EPERM) return handle;
  return ::openat(folder, name.c_str(), kFlags);
}

}  // namespace

namespace linux_side {

const char* refusal_of(const struct stat& info, FileIdentity identity) {
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (static_cast<std::uint64_t>(info.st_dev) != identity.device ||
      static_cast<std::uint64_t>(info.st_ino) != identity.inode) {
    return "the file was replaced";
  }
  return nullptr;
}

}  // namespace linux_side

Expected<ContentFolder> ContentFolder::open(const std::string& path) {
  using Result = Expected<ContentFolder>;
  if (path.find('\0') != std::string::npos) return Result::failure(error_text(EINVAL));
  // A handle only to name entries by: like a path, it needs no right to list the folder.
  const int handle = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return Result::failure(error_text(errno));
  return ContentFolder(handle, path);
}

ContentFolder::ContentFolder(ContentFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

ContentFolder& ContentFolder::operator=(ContentFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

ContentFolder::~ContentFolder() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Expected<ContentFile> ContentFolder::open_file(const std::string& name,
                                               FileIdentity identity) const {
  using Result = Expected<ContentFile>;
  if (!is_single_name(name)) return Result::failure(error_text(EINVAL));
  ContentFile file(open_without_atime(static_cast<int>(handle_), name));
  if (file.handle_ < 0) return Result::failure(error_text(errno));
  struct stat info {};
  if (fstat(static_cast<int>(file.handle_), &info) != 0) return Result::failure(error_text(errno));
  if (const char* refusal = linux_side::refusal_of(info, identity)) return Result::failure(refusal);
  // Read-ahead pays off only for files read far beyond their first blocks; for the many small
  // ones the call would cost as much as the read.
  if (info.st_size > kReadAheadFrom) {
    posix_fadvise(static_cast<int>(file.handle_), 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  file.size_ = static_cast<std::uint64_t>(info.st_size);
  file.modified_seconds_ = info.st_mtim.tv_sec;
  file.modified_nanoseconds_ = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  return file;
}

ContentFile::ContentFile(ContentFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      size_(other.size_),
      modified_seconds_(other.modified_seconds_),
      modified_nanoseconds_(other.modified_nanoseconds_) {}

ContentFile& ContentFile::operator=(ContentFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
    size_ = other.size_;
    modified_seconds_ = other.modified_seconds_;
    modified_nanoseconds_ = other.modified_nanoseconds_;
  }
  return *this;
}

ContentFile::~ContentFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Expected<std::size_t> ContentFile::read_at(std::uint64_t offset, char* buffer,
                                           std::size_t size) const {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::pread(static_cast<int>(handle_), buffer + filled, size - filled,
                                static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Expected<std::size_t>::failure(error_text(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

}  // namespace brivantor::platform
