#pragma once

// The folders the program starts from: the user's own (profile, data, temp, state) and the
// system's (drive root, logs, recycle bin, signature database). The per-user folders of the
// cleaning categories are each named by an environment variable (TEMP, APPDATA, LOCALAPPDATA) when
// it is set, which is what Windows provides and what tests use; otherwise this system's own
// equivalent is given.

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The folders a cleaner definition's paths start from (docs/cleaners.md), by variable name
// without "$", in a fixed order. Linux: HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_STATE_HOME (their defaults when unset or not absolute), TMP ($TMPDIR when absolute, else
// /tmp) and VAR_TMP (/var/tmp). Windows: HOME (the profile), LOCALAPPDATA, APPDATA and TEMP. A
// folder that cannot be found is left out.
std::vector<std::pair<std::string, std::string>> definition_folders();

// The current user's profile folder.
std::optional<std::string> home_folder();

// The folder for per-user application data that is kept (the signature database's parent).
std::optional<std::string> local_app_data_folder();

// The root of the drive the system runs from ("/" here).
std::string system_drive();

// The folder where the system and its services write their logs, when there is one.
std::optional<std::string> system_log_folder();

// Where the user's deleted files wait in the recycle bin, whether or not it exists yet.
std::optional<std::string> recycle_bin_folder();

// Where the system's own signature updater keeps the signature database.
std::string system_signature_folder();

}  // namespace brivantor::platform
