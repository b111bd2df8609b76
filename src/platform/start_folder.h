#pragma once

// Opening a walk's start folder, with the system's words when it cannot be opened.

#include <string>

#include "core/expected.h"
#include "platform/folder_listing.h"

namespace brivantor::platform {

// Opens the start folder of a walk (already resolved by resolved_start_folder); on failure the
// system's words say why.
Expected<Folder> open_start_folder(const std::string& path);

}  // namespace brivantor::platform
