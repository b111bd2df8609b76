#include "platform/file_handles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/linux/private_folders.h"
#include "platform/linux/stat_entry.h"

namespace brivantor::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
using linux_side::is_single_name;

constexpr mode_t kPrivateFolderMode = 0700;

std::string error_text(int code) { return std::generic_category().message(code); }

template <typename T>
Expected<T> system_failure(int code) {
  return Expected<T>::failure(error_text(code));
}

FileFacts facts_of(const struct stat& info) {
  FileFacts facts;
  facts.kind = linux_side::kind_of_mode(info.st_mode);
  facts.size = static_cast<std::uint64_t>(info.st_size);
  facts.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  facts.modified_seconds = info.st_mtim.tv_sec;
  facts.modified_nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  facts.identity = {static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
  facts.changed_seconds = info.st_ctim.tv_sec;
  facts.changed_nanoseconds = static_cast<std::uint32_t>(info.st_ctim.tv_nsec);
  facts.owned_by_user = info.st_uid == geteuid();
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  facts.links = static_cast<std::uint64_t>(info.st_nlink);
  facts.allocated = linux_side::allocated_bytes(info);
  return facts;
}

// Why an entry that is not a regular file is refused, in the words of the file deletion.
std::string refusal_of(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return error_text(EISDIR);
  if (S_ISLNK(info.st_mode)) return "symbolic link refused";
  return "not a regular file";
}

int open_or_make_child(int parent, const std::string& name) {
  mkdirat(parent, name.c_str(), kPrivateFolderMode);
  return ::openat(parent, name.c_str(), kFolderFlags);
}

}  // namespace

OpenFile::OpenFile(OpenFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (handle_ >= 0) ::close(handle_);
}

Expected<std::size_t> OpenFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(handle_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return system_failure<std::size_t>(errno);
  }
}

Expected<Done> OpenFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(handle_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return system_failure<Done>(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return Done{};
}

Expected<Done> OpenFile::sync() {
  if (fsync(handle_) != 0) return system_failure<Done>(errno);
  return Done{};
}

Expected<Done> OpenFile::set_mode(std::uint32_t mode) {
  if (fchmod(handle_, static_cast<mode_t>(mode & 07777)) != 0) return system_failure<Done>(errno);
  return Done{};
}

Expected<Done> OpenFile::set_modified(std::int64_t seconds, std::uint32_t nanoseconds) {
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
  if (futimens(handle_, times) != 0) return system_failure<Done>(errno);
  return Done{};
}

Expected<Done> OpenFile::set_owner(std::optional<std::uint32_t> owner,
                                   std::optional<std::uint32_t> group) {
  const auto user = owner ? static_cast<uid_t>(*owner) : static_cast<uid_t>(-1);
  const auto team = group ? static_cast<gid_t>(*group) : static_cast<gid_t>(-1);
  if (fchown(handle_, user, team) != 0) return system_failure<Done>(errno);
  return Done{};
}

Expected<FileFacts> OpenFile::facts() const {
  struct stat info {};
  if (fstat(handle_, &info) != 0) return system_failure<FileFacts>(errno);
  return facts_of(info);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (handle_ >= 0) ::close(handle_);
}

Expected<OpenFile> OpenFolder::open_file(const std::string& name) const {
  if (!is_single_name(name)) return system_failure<OpenFile>(EINVAL);
  // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
  const int handle =
      ::openat(handle_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) {
    struct stat info {};
    if (errno == ELOOP && fstatat(handle_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      return Expected<OpenFile>::failure(refusal_of(info));
    }
    return system_failure<OpenFile>(errno);
  }
  OpenFile file(handle);
  struct stat info {};
  if (fstat(handle, &info) != 0) return system_failure<OpenFile>(errno);
  if (!S_ISREG(info.st_mode)) return Expected<OpenFile>::failure(refusal_of(info));
  const int flags = fcntl(handle, F_GETFL);
  if (flags >= 0) fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

Expected<OpenFile> OpenFolder::create_file(const std::string& name) const {
  if (!is_single_name(name)) return system_failure<OpenFile>(EINVAL);
  const int handle =
      ::openat(handle_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (handle < 0) return system_failure<OpenFile>(errno);
  return OpenFile(handle);
}

std::optional<FileFacts> OpenFolder::entry_facts(const std::string& name) const {
  if (!is_single_name(name)) return std::nullopt;
  struct stat info {};
  if (fstatat(handle_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return facts_of(info);
}

Expected<FileFacts> OpenFolder::facts() const {
  struct stat info {};
  if (fstat(handle_, &info) != 0) return system_failure<FileFacts>(errno);
  return facts_of(info);
}

std::vector<std::string> OpenFolder::names() const {
  std::vector<std::string> names;
  const int stream_handle = ::openat(handle_, ".", kFolderFlags);
  if (stream_handle < 0) return names;
  DIR* stream = fdopendir(stream_handle);
  if (stream == nullptr) {
    ::close(stream_handle);
    return names;
  }
  while (dirent* raw = readdir(stream)) {
    const std::string name = raw->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
  return names;
}

MoveOutcome OpenFolder::move(const std::string& name, const OpenFolder& to,
                             const std::string& to_name, bool replace) const {
  if (!is_single_name(name) || !is_single_name(to_name)) {
    return {MoveResult::Failed, error_text(EINVAL)};
  }
  const int done =
      replace ? renameat(handle_, name.c_str(), to.handle_, to_name.c_str())
              : renameat2(handle_, name.c_str(), to.handle_, to_name.c_str(), RENAME_NOREPLACE);
  if (done == 0) return {MoveResult::Moved, {}};
  const int code = errno;
  if (code == EXDEV) return {MoveResult::CrossDevice, error_text(code)};
  if (code == EEXIST) return {MoveResult::TargetExists, error_text(code)};
  if (!replace && (code == EINVAL || code == ENOSYS)) {
    // File systems without an atomic no-replace rename: a hard link refuses a taken name too.
    if (linkat(handle_, name.c_str(), to.handle_, to_name.c_str(), 0) != 0) {
      const int link_code = errno;
      if (link_code == EEXIST) return {MoveResult::TargetExists, error_text(link_code)};
      return {MoveResult::Failed, error_text(link_code)};
    }
    unlinkat(handle_, name.c_str(), 0);
    return {MoveResult::Moved, {}};
  }
  return {MoveResult::Failed, error_text(code)};
}

Expected<Done> OpenFolder::link(const OpenFolder& from, const std::string& from_name,
                                const std::string& name) const {
  if (!is_single_name(from_name) || !is_single_name(name)) return system_failure<Done>(EINVAL);
  // Without AT_SYMLINK_FOLLOW a link names the entry itself, never what a symbolic link points at.
  if (linkat(from.handle_, from_name.c_str(), handle_, name.c_str(), 0) != 0) {
    return system_failure<Done>(errno);
  }
  return Done{};
}

Expected<Done> OpenFolder::remove(const std::string& name) const {
  if (!is_single_name(name)) return system_failure<Done>(EINVAL);
  if (unlinkat(handle_, name.c_str(), 0) != 0) return system_failure<Done>(errno);
  return Done{};
}

Expected<Done> OpenFolder::sync() const {
  if (fsync(handle_) != 0) return system_failure<Done>(errno);
  return Done{};
}

Expected<Done> OpenFolder::lock() const {
  while (flock(handle_, LOCK_EX) != 0) {
    if (errno != EINTR) return system_failure<Done>(errno);
  }
  return Done{};
}

Expected<OpenFolder> open_parent_folder(const std::string& path, std::string& name) {
  if (path.find('\0') != std::string::npos) {
    return Expected<OpenFolder>::failure("path holds a NUL character");
  }
  if (path.empty() || path.front() != '/')
    return Expected<OpenFolder>::failure("path not absolute");
  std::vector<std::string> parts;
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    if (part == "..") return Expected<OpenFolder>::failure("path holds \"..\"");
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  if (parts.empty()) return system_failure<OpenFolder>(EISDIR);
  OpenFolder folder(::open("/", kFolderFlags));
  if (folder.handle_ < 0) return system_failure<OpenFolder>(errno);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const int child = ::openat(folder.handle_, parts[i].c_str(), kFolderFlags);
    if (child < 0) {
      const int code = errno;
      if (code == ELOOP || code == ENOTDIR) {
        const auto facts = folder.entry_facts(parts[i]);
        if (facts && facts->kind == EntryKind::Link) {
          return Expected<OpenFolder>::failure("symbolic link in the path refused");
        }
      }
      return system_failure<OpenFolder>(code);
    }
    folder = OpenFolder(child);
  }
  name = parts.back();
  return folder;
}

Expected<OpenFolder> open_private_folder(const std::string& base,
                                         const std::vector<std::string>& below) {
  if (base.empty() || base.front() != '/' || base.find('\0') != std::string::npos) {
    return system_failure<OpenFolder>(EINVAL);
  }
  // The base is the user's own setting (a data folder may well be a link they made).
  std::string partial;
  for (std::size_t at = 1; at <= base.size(); ++at) {
    if (at == base.size() || base[at] == '/') {
      partial = base.substr(0, at);
      if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
        return system_failure<OpenFolder>(errno);
    }
  }
  OpenFolder folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.handle_ < 0) return system_failure<OpenFolder>(errno);
  for (const std::string& name : below) {
    if (!is_single_name(name)) return system_failure<OpenFolder>(EINVAL);
    const int child = open_or_make_child(folder.handle_, name);
    if (child < 0) return system_failure<OpenFolder>(errno);
    folder = OpenFolder(child);
  }
  struct stat info {};
  if (fstat(folder.handle_, &info) != 0) return system_failure<OpenFolder>(errno);
  if (info.st_uid != geteuid()) return system_failure<OpenFolder>(EPERM);
  if ((info.st_mode & 07777) != kPrivateFolderMode &&
      fchmod(folder.handle_, kPrivateFolderMode) != 0) {
    return system_failure<OpenFolder>(errno);
  }
  return folder;
}

std::uint32_t acting_user() { return geteuid(); }

Expected<std::string> random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_failure<std::string>(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace brivantor::platform
