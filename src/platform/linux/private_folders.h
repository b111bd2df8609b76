#pragma once

// Folders the program makes for its own files in the user's home (caches, settings, records).

#include <string>

namespace brivantor::platform::linux_side {

// The folder that holds `path` ("." for a bare name, "/" for a name at the root).
std::string parent_of(const std::string& path);

// Creates `folder` and its missing parents, each for the user alone, like a fresh cache home.
bool make_private_folders(const std::string& folder);

}  // namespace brivantor::platform::linux_side
