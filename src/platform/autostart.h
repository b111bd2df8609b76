#pragma once

// Programs that the desktop starts when the user signs in, and switching one off for this user.

#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"

namespace brivantor::platform {

struct AutostartFolders {
  std::optional<std::string> user;  // the only folder that is ever written to
  std::vector<std::string> system;  // read only, the first one wins over later ones
};

// The folders this user's session reads, from the environment.
AutostartFolders autostart_folders();

struct AutostartEntry {
  std::string name;     // the entry's file name without ".desktop"; the user's entry wins
  std::string command;  // the command line it starts
  std::string file;     // the file that decides it
};

// The entries the session starts, by name; entries switched off (Hidden=true) are left out.
std::vector<AutostartEntry> autostart_entries(const AutostartFolders& folders);

// Switches off the listed entry called `name` with a user entry marked Hidden=true that keeps the
// rest of the entry, so removing that mark or the user entry brings it back. Names that are not
// listed are refused; nothing outside the user's folder is written. The error is a reason.
Status hide_autostart_entry(const AutostartFolders& folders, const std::string& name);

}  // namespace brivantor::platform
