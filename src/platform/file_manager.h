#pragma once

// Showing a folder to the user in the system's file manager.

#include <string>

#include "core/expected.h"

namespace brivantor::platform {

// Opens `folder` with the desktop's handler for folders; the error says why it could not.
Expected<bool> open_in_file_manager(const std::string& folder);

}  // namespace brivantor::platform
