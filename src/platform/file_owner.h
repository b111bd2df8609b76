#pragma once

// The account that owns a file or folder.

#include <optional>
#include <string>

namespace brivantor::platform {

// The user name of `path`'s owner (links not followed); none when it cannot be read or the owner
// has no name (and always on Windows, where files are not handed over by name).
std::optional<std::string> owner_name_of(const std::string& path);

}  // namespace brivantor::platform
