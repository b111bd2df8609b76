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
};

// The keys of the [Desktop Entry] group that decide whether and what an autostart entry starts.
DesktopEntry parse_desktop_entry(std::string_view text);

// The same entry with Hidden=true in its [Desktop Entry] group and every other line kept.
std::string with_hidden_mark(std::string_view text);

// The entry name of an autostart file name ("x.desktop" -> "x"); nullopt for other files.
std::optional<std::string> autostart_name(std::string_view file_name);

// A name that can only ever be a file name inside one folder.
bool is_plain_entry_name(std::string_view name);

}  // namespace brivantor::platform::linux_side
