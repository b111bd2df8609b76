#pragma once

// How a Linux metadata record becomes a folder entry; shared by the listing and the deletion.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
  entry.owned_by_user = info.st_uid == effective_user();
}

}  // namespace brivantor::platform::linux_side
