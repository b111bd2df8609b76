#pragma once

// The files that hold what a person chose (the paths they keep, the detections they allow) and
// what the program did for them (the history). They are theirs alone: written readable by the
// user only, never reached through a link, and a file that someone else owns or may write is not
// obeyed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace brivantor::platform {

// $XDG_CONFIG_HOME/brivantor (else ~/.config/brivantor); on Windows the program's folder in the
// local application data, beside the page's settings. Not created here.
std::optional<std::string> program_config_folder();
// $XDG_STATE_HOME/brivantor (else ~/.local/state/brivantor); on Windows the same folder as above.
std::optional<std::string> program_state_folder();

enum class UserFileState {
  Read,
  Missing,
  NotOwned,  // owned by someone else, or writable by others: ignored, with a warning
  Refused,   // a link, no regular file, too large, or failing to read
};

struct UserFile {
  UserFileState state = UserFileState::Missing;
  std::string content;
};

UserFile read_user_file(const std::string& path, std::uint64_t largest);

// Appends `bytes` with one write, creating the file (and its folders) for the user alone. When
// the file already holds `rotate_past` bytes or more it is first renamed to `path` + ".1",
// replacing an older one. A last line left without its end (a writer killed halfway) is ended
// first. Writers in other processes wait for one another on `path` + ".lock", so that writers
// crossing the bound together rotate once and lose nothing. Fails on a link, a file owned by
// someone else, or a short write.
Status append_user_file(const std::string& path, std::string_view bytes, std::uint64_t rotate_past);

// Gives the file at `from` the name `to` (in the same folder), never replacing what is there.
Status move_user_file(const std::string& from, const std::string& to);

// Removes the file when it is there and is no folder; success when there was nothing.
Status remove_user_file(const std::string& path);

// Writes `bytes` to a new file at `path`, never replacing what is there nor following a link
// (an export to a place the person chose).
Status write_new_file(const std::string& path, std::string_view bytes);

}  // namespace brivantor::platform
