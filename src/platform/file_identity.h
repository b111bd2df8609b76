#pragma once

// What names one file or one mount on this machine, whatever path reaches it.

#include <cstdint>

namespace brivantor::platform {

// Identity of a file on this machine, whatever path reaches it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Where a folder is mounted: two folders with different identities sit on different file systems
// or mounts (a bind mount of a folder of the same file system counts as another mount).
struct MountIdentity {
  std::uint64_t device = 0;
  std::uint64_t mount = 0;  // 0 where the system does not tell
  bool operator==(const MountIdentity&) const = default;
};

}  // namespace brivantor::platform
