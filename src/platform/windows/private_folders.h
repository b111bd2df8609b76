#pragma once

// Folders the program makes for its own files in the user's profile (caches, settings, records).

#include <string>

namespace brivantor::platform::windows_side {

// Creates every missing folder of `folder`; the profile's access list is inherited, which keeps
// them the user's own.
bool make_private_folders(const std::wstring& folder);

}  // namespace brivantor::platform::windows_side
