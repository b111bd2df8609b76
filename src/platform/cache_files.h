#pragma once

// Files the program keeps for itself in the user's cache home: read only when nobody else could
// have written them, replaced whole so that a reader never meets half a file.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace brivantor::platform {

// The program's own folder in the user's cache home ($XDG_CACHE_HOME/brivantor, else
// ~/.cache/brivantor; the local application data on Windows). Not created here.
std::optional<std::string> program_cache_folder();

// The whole content of `path` when it is a regular file (not a link) with one name, owned by the
// current user, writable by nobody else and at most `largest` bytes long; nullopt otherwise.
std::optional<std::string> read_private_file(const std::string& path, std::uint64_t largest);

// Writes `pieces`, one after the other, to a new file beside `path`, readable by the user alone,
// and renames it over `path`; creates the folder (for the user alone) when missing. False on any
// failure, in which case `path` is left as it was.
bool replace_private_file(const std::string& path, std::initializer_list<std::string_view> pieces);

}  // namespace brivantor::platform
