#pragma once

// Where a duplicate search looks. A folder a person names is searched, "~" standing for the home
// folder. Below it, what peers leave out by default is left out too: caches, the Trash, version
// control and package folders, and the trees of sandboxed applications, which hold their own
// copies on purpose. The list is a setting (duplicates.json beside the keep list, key
// "leave_out"): a bare name leaves out every folder of that name, a path ("~/..." or absolute)
// that one folder. Naming a left-out folder as the start searches it all the same.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor {

inline constexpr std::string_view kLeftOutDefaults[] = {
    "~/.cache", "~/.local/share/Trash",   ".git",       "node_modules",
    "~/snap",   "~/.local/share/flatpak", "~/.var/app",
};
inline constexpr std::size_t kMostLeftOut = 1000;

struct LeftOutPlaces {
  std::vector<std::string> folders;  // absolute paths, "~" expanded
  std::vector<std::string> names;
};

// `path` with a leading "~" (alone or before a separator) replaced by `home`.
std::string with_home_expanded(const std::string& path, const std::string& home);

// The setting's entries sorted into folders and names; entries that are neither (relative paths,
// "." or "..", empty, holding NUL) are dropped.
LeftOutPlaces left_out_places(const std::vector<std::string>& entries, const std::string& home);

// The entries of the setting's text; the defaults when it does not read as a list of texts.
std::vector<std::string> left_out_entries(std::string_view settings_text);

// The entries as stored, the defaults when there is no setting the user could have written.
std::vector<std::string> stored_left_out_entries();

}  // namespace brivantor
