#pragma once

// The keep list: folders, files and simple globs ("~/Projects/**/build/cache") that no cleaner
// selects, no deletion removes and no scan opens. Every area that walks to select files hands
// keep_rules() to its walk; anything that acts on one named file asks is_kept() first.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "fs/keep_rules.h"

namespace brivantor {

inline constexpr std::size_t kMostKeptEntries = 1000;
inline constexpr std::size_t kLongestKeptEntry = 4096;

struct KeepList {
  // As the person wrote them: absolute paths in the answers' path text, "~" for the home.
  std::vector<std::string> entries;
  // Set when the file could not be obeyed (damaged, or someone else's) and says what was used.
  std::optional<std::string> warning;
  // The file is damaged and no earlier list survives: everything is kept until it is fixed,
  // since an empty list would let a cleaner take what the person meant to keep.
  bool keep_everything = false;
};

// $XDG_CONFIG_HOME/brivantor/keep.json; nothing when there is no home to put it in.
std::optional<std::string> keep_list_file();

// The list as stored. A damaged file, or one that someone else owns or may write, is not obeyed:
// the last list Brivantor saved is used instead, and `warning` says so.
KeepList read_keep_list();

// Whether the list is damaged with no earlier list to stand in: everything is kept, so nothing is
// cleaned or scanned, and the list may not be changed until it is repaired or reset.
bool keep_list_damaged();

struct KeepReset {
  bool was_damaged = false;
  std::optional<std::string> saved_aside;  // where the list that was there went
};

// Sets the list that is there aside (keep.damaged-TIME.json when damaged, else
// keep.before-reset-TIME.json) and starts an empty one.
Expected<KeepReset> reset_keep_list();

// The entries checked and tidied: absolute (or from "~"), no longer than kLongestKeptEntry, at
// most kMostKeptEntries, without repeats. An error text names the first entry refused.
Expected<std::vector<std::string>> checked_keep_entries(const std::vector<std::string>& entries);

// Writes the list to a new file and renames it over the old one, readable by the user alone.
Status save_keep_list(const std::vector<std::string>& entries);

// The rules a walk applies, for paths in the system's own bytes.
KeepRules keep_rules_of(const KeepList& list);
std::shared_ptr<const KeepRules> keep_rules();

// Whether the file or folder at `path` (the system's own bytes) is kept, whatever way the path
// reaches it (links, "." and "..", a bind mount of a kept folder).
bool is_kept(const std::string& path);
bool keeps_named_path(const KeepRules& rules, const std::string& path);

// What a command answers for a path it was asked to act on and left alone.
inline constexpr std::string_view kKeptPathError = "Chemin conservé (liste « Toujours conserver »)";

}  // namespace brivantor
