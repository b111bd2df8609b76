#pragma once

// What a walk asks of the system beyond an open folder: why its start folder could not be opened,
// and the names the kernel's pseudo file systems bear.

#include <string>
#include <string_view>

#include "core/expected.h"
#include "platform/platform.h"

namespace brivantor::platform {

// Opens the start folder of a walk (already resolved by resolved_start_folder); on failure the
// system's words say why.
Expected<Folder> open_start_folder(const std::string& path);

// Whether `name` is one that a kernel pseudo file system's folder bears: the cheap first half of
// is_pseudo_filesystem_folder, so a walk builds a path only for these few names.
bool pseudo_filesystem_name(std::string_view name);

}  // namespace brivantor::platform
