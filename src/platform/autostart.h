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
  std::string name;               // the entry's file name without ".desktop"; the user's entry wins
  std::string command;            // the command line it starts
  std::string file;               // the file (on Windows: the Run key or the file) that decides it
  bool enabled = true;            // false: listed, but switched off (Windows' own switch)
  std::string display_name = {};  // the name it shows people (a desktop entry's Name), if any
  bool system_wide = false;       // started for every user of the machine, not only this one
  bool desktop_part = false;      // the session starts it as a piece of the desktop itself
};

// The entries the session starts, by name, and those the user switched off, listed as not enabled
// so that they can be switched on again (as Windows' own Task Manager lists them). Linux leaves
// out entries that the machine itself ships switched off.
std::vector<AutostartEntry> autostart_entries(const AutostartFolders& folders);

// Switches off the listed entry called `name`, in a way the user can undo. Linux writes a user
// entry marked Hidden=true that keeps the rest of the entry, so removing that mark or the user
// entry brings it back; nothing outside the user's folder is written. Windows marks the entry
// disabled where its Task Manager does (the StartupApproved values) and keeps the Run value or
// the file. Names that are not listed are refused. The error is a reason.
Status hide_autostart_entry(const AutostartFolders& folders, const std::string& name);

// Switches the listed entry called `name` back on, undoing `hide_autostart_entry`. Linux takes
// the Hidden mark out of the user's entry, or removes a user entry that did nothing else; Windows
// marks the entry enabled. Names that are not listed are refused; an entry already on is left
// as it is. The error is a reason.
Status show_autostart_entry(const AutostartFolders& folders, const std::string& name);

// The program a command line of an entry starts, as this system splits its command lines: the
// first word here; on Windows the first word or a quoted path, without its quotes.
std::string command_program(const std::string& command);

}  // namespace brivantor::platform
