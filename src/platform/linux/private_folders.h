#pragma once

// Folders the program makes for its own files in the user's home (caches, settings, records),
// and how it writes a file there.

#include <string>

#include "core/expected.h"

namespace brivantor::platform::linux_side {

// The folder that holds `path` ("." for a bare name, "/" for a name at the root).
std::string parent_of(const std::string& path);

// Creates `folder` and its missing parents, each for the user alone, like a fresh cache home.
bool make_private_folders(const std::string& folder);

// One entry of a folder: never a path, ".", ".." or a name with a NUL.
bool is_single_name(const std::string& name);

// Writes `content` as `folder/name` with `mode`: a fresh file, synced, then renamed over the old
// one, so a link found there is replaced rather than written through, and a failure leaves the
// old entry whole.
Status replace_file(const std::string& folder, const std::string& name, const std::string& content,
                    unsigned mode);

}  // namespace brivantor::platform::linux_side
