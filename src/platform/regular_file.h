#pragma once

// Reading a file met by a walk. The file is reached again from the walk's start folder one name
// at a time, so a folder swapped for a link since the listing leads nowhere.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brivantor::platform {

// The place `path` leads to, with every link in it resolved; nothing when it leads nowhere. For
// start folders that the user's own set-up made links.
std::optional<std::string> resolve_path(const std::string& path);

// Size of the regular file at `relative` (names joined by "/") below `folder`; nothing when no
// regular file is there or the way to it passes a link.
std::optional<std::uint64_t> regular_file_size(const std::string& folder,
                                               const std::string& relative);

// Hands the content of that regular file to `block`, piece by piece, until the end or until
// `block` answers false. False when it cannot be opened or a read fails.
bool read_regular_file(const std::string& folder, const std::string& relative,
                       const std::function<bool(const char* data, std::size_t size)>& block);

}  // namespace brivantor::platform
