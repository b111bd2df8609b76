#pragma once

#include <cstddef>
#include <string>

namespace brivantor::platform {

enum class SettingsFileState {
  Read,
  Unreadable,  // missing, not a regular file, a link, too big or failing to read
  NotOwned,    // owned by another user, or writable by group or others
};

struct SettingsFile {
  SettingsFileState state = SettingsFileState::Unreadable;
  std::string content;
};

// Reads a file of settings that the program obeys only when the user could have written it:
// a regular file owned by the current user or the administrator that nobody else may write
// (as ssh treats its configuration). Anyone may plant a file in a shared folder such as /tmp.
SettingsFile read_settings_file(const std::string& path, std::size_t max_bytes);

}  // namespace brivantor::platform
