#pragma once

// The volumes (mounted file systems, drives) that hold files.

#include <cstdint>
#include <optional>
#include <string>

namespace brivantor::platform {

struct VolumeFigures {
  std::uint64_t total = 0;
  std::uint64_t free = 0;  // every free byte, not only those within the user's quota
};

// Figures of the volume that holds `path`.
std::optional<VolumeFigures> volume_figures(const std::string& path);

// The root of the volume that holds `path` (a mount point here, a drive root on Windows).
std::string volume_root(const std::string& path);

// Whether the file at `path`, on the device numbered `device`, lives on a disk that can be taken
// away and changed elsewhere (a USB stick, a memory card, a CD) or on a disk image (a loop
// device). Such a disk can come back with different content under the very same file facts.
bool on_removable_or_loop_device(const std::string& path, std::uint64_t device);

}  // namespace brivantor::platform
