#pragma once

// How a Linux metadata record becomes a folder entry; shared by the listing and the deletion.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "core/expected.h"
#include "platform/folder_listing.h"

namespace brivantor::platform::linux_side {

inline EntryKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

// The program never changes its user, and asking the kernel again for every entry of a walk
// costs a system call each.
inline uid_t effective_user() {
  static const uid_t user = geteuid();
  return user;
}

// What the file system reserved for the file, as du and df count it: st_blocks counts 512-byte
// units whatever the file system's own block size.
inline std::uint64_t allocated_bytes(const struct stat& info) {
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// Fills everything but the name.
inline void fill_metadata(FolderEntry& entry, const struct stat& info) {
  entry.kind = kind_of_mode(info.st_mode);
  entry.size = static_cast<std::uint64_t>(info.st_size);
  entry.modified_seconds = info.st_mtim.tv_sec;
  entry.modified_nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  entry.read_only = (info.st_mode & S_IWUSR) == 0;
  entry.identity = {static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
  entry.accessed_seconds = info.st_atim.tv_sec;
  entry.changed_seconds = info.st_ctim.tv_sec;
  entry.owned_by_user = info.st_uid == effective_user();
}

// A listing stream on its own descriptor, so that the folder's handle stays usable for opening
// subfolders while the listing runs. A folder that may be read but not searched opens, and fails
// here with the system's words.
inline Expected<DIR*> open_listing_stream(int folder, int flags) {
  const int handle = ::openat(folder, ".", flags);
  if (handle < 0) return Expected<DIR*>::failure(std::generic_category().message(errno));
  DIR* stream = fdopendir(handle);
  if (stream == nullptr) {
    const int error = errno;
    ::close(handle);
    return Expected<DIR*>::failure(std::generic_category().message(error));
  }
  return stream;
}

// The stream's next entry other than "." and "..", or null once the listing ends; `error` is then
// the system's code when it broke off instead of ending.
inline const dirent* next_listed_entry(DIR* stream, int& error) {
  for (;;) {
    errno = 0;
    const dirent* raw = readdir(stream);
    if (raw == nullptr) {
      error = errno;
      return nullptr;
    }
    const char* name = raw->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    return raw;
  }
}

}  // namespace brivantor::platform::linux_side
