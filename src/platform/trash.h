#pragma once

// The Trash: a file moved there can be put back by the desktop's file manager. On Linux the
// freedesktop.org Trash (the home Trash for files on the home's file system, `$topdir/.Trash-$uid`
// for the others); a file is only ever renamed into a Trash on its own file system, never copied.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "platform/file_identity.h"
#include "platform/files.h"

namespace brivantor::platform {

struct TrashedFile {
  std::string trashed_path;  // where the file now is
  std::uint64_t size = 0;
};

// Asked right before the file is renamed into the Trash; a failure leaves it where it is and is
// the answer.
using BeforeTrashing = std::function<Status()>;

// Moves the regular file at `path` to the Trash. Links, folders, special files and files held
// open are refused, as a permanent deletion refuses them; with `expected`, so is any file but
// that one. On failure the system's words, and the file is where it was.
Expected<TrashedFile> move_to_trash(const std::string& path, const OpenFiles& in_use,
                                    std::optional<FileIdentity> expected = std::nullopt,
                                    const BeforeTrashing& before = {});

// The folders whose content is already in a Trash, so that walks can leave them out: the home
// Trash (absent when there is none).
std::optional<std::string> home_trash_folder();

// This user's Trash folders at the top of the other mounted file systems: each mount point's
// `.Trash-$uid` and `.Trash/$uid` that is a folder (not a link) this user owns. None on Windows,
// whose recycle bin is the system's own.
std::vector<std::string> volume_trash_folders();

// Whether a folder of this name at the top of a file system is a Trash of some user.
bool is_trash_folder_name(const std::string& name);

}  // namespace brivantor::platform
