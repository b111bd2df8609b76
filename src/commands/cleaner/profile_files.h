#pragma once

// The files that say where a browser keeps its profiles, read as hostile input: Firefox's
// profiles.ini and Chromium's "Local State". Pure: the text in, the profile folders' names below
// the profiles' root out; a name that would leave the root is left out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::cleaning {

struct FirefoxProfileEntry {
  std::string path;
  bool relative = true;  // IsRelative=1, or a path that is not absolute
};

// Each [Profile*] section's Path= and IsRelative=, in file order.
std::vector<FirefoxProfileEntry> firefox_profile_entries(std::string_view ini_text);

// The names that lead from `root` to the profile `entry` names: a relative path's names, or an
// absolute path's names below `root`. Nothing when the path is empty, leaves the root, or holds an
// empty, "." or ".." name.
std::optional<std::vector<std::string>> profile_names_below(const std::string& root,
                                                            const FirefoxProfileEntry& entry);

// The keys of profile.info_cache ("Default", "Profile 1", ...) that are one plain name each.
std::vector<std::string> chromium_profile_names(std::string_view local_state_text);

}  // namespace brivantor::cleaning
