#pragma once

// The per-user folders that the cleaning categories start from. Each is named by an environment
// variable (TEMP, APPDATA, LOCALAPPDATA) when it is set, which is what Windows provides and what
// tests use; otherwise this system's own equivalent is given.

#include <optional>
#include <string>

namespace brivantor::platform {

struct UserFolder {
  std::string path;
  bool from_environment = false;  // false: this system's own layout applies below it
  // Programs still at work keep their files here: only the user's own files untouched for a day
  // are left-overs (the system's temp folder; on Windows, whatever TEMP names).
  bool keeps_recent_files = false;
};

// The value of `name` when set, non-empty and valid UTF-8; nullopt when unset or empty.
// `invalid` is set when the variable holds text that is not valid UTF-8.
std::optional<std::string> environment_folder(const char* name, bool& invalid);

std::optional<UserFolder> temp_folder();          // TEMP, else $TMPDIR, else /tmp
std::optional<UserFolder> roaming_data_folder();  // APPDATA, else the XDG config home
std::optional<UserFolder> local_data_folder();    // LOCALAPPDATA, else the XDG cache home
std::optional<std::string> state_folder();        // the XDG state home (where logs are kept)

}  // namespace brivantor::platform
