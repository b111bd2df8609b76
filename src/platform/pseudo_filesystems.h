#pragma once

// The kernel's pseudo file systems, which no walk enters.

#include <string>
#include <string_view>

namespace brivantor::platform {

// Kernel pseudo file systems (process, device and runtime tables) that no walk enters: their
// entries are not files, and reading some of them blocks or costs the system dearly.
bool is_pseudo_filesystem_folder(const std::string& path);

// Whether `name` is one that a kernel pseudo file system's folder bears: the cheap first half of
// is_pseudo_filesystem_folder, so a walk builds a path only for these few names.
bool pseudo_filesystem_name(std::string_view name);

}  // namespace brivantor::platform
