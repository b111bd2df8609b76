#pragma once

// Reading and marking autostart entries (.desktop files): pure functions over the text.

#include <optional>
#include <string>
#include <string_view>

namespace brivantor::platform::linux_side {

struct DesktopEntry {
  bool hidden = false;  // Hidden=true: the entry is switched off
  std::string exec;     // the command line, as written
  std::string name;     // Name=, the name shown to people (not a translated Name[xx]=)
  // Started by the session manager as a piece of the desktop itself (a start-up phase before the
  // applications, or restarted whenever it ends), not as an application of the user's.
  bool desktop_part = false;
};

// The keys of the [Desktop Entry] group that decide whether and what an autostart entry starts.
DesktopEntry parse_desktop_entry(std::string_view text);

// The same entry with Hidden=true in its [Desktop Entry] group and every other line kept.
std::string with_hidden_mark(std::string_view text);

// The same entry with its Hidden lines taken out of the [Desktop Entry] group: switched on again.
std::string without_hidden_mark(std::string_view text);

// The entry name of an autostart file name ("x.desktop" -> "x"); nullopt for other files.
std::optional<std::string> autostart_name(std::string_view file_name);

// A name that can only ever be a file name inside one folder.
bool is_plain_entry_name(std::string_view name);

}  // namespace brivantor::platform::linux_side
