#pragma once

// map: where a folder's space goes, one level down, largest first; what grew since the last map
// of the same folder; ncdu's export files written and opened.

#include <optional>
#include <string>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"
#include "core/json.h"
#include "core/locale_language.h"

namespace brivantor::cli {

// The rows of a map answer: the folder itself, then its children largest first, each as
// {size, files, path}; the entry that sums the children beyond those kept reads "(the other
// entries)". With `growth`, each row also holds its change since the last map before the path
// ("+1.2 MB", "-4 KB", "?" where the last map did not hold it), and the children come largest
// growth first.
std::vector<std::vector<std::string>> map_rows(const Json& answer, bool growth = false);

// "+1.02 GB", "-4 KB", "0 B"; "?" when unknown.
std::string growth_text(const Json& growth);

// The day of an RFC 3339 time, as a person reads it: "14 December 2026", "14 décembre 2026".
std::string day_text(Language language, const std::string& rfc3339);

struct MapChoice {
  std::optional<std::string> root;
  std::optional<std::string> export_file;
  std::optional<std::string> import_file;
  bool since_last = false;
};

// Maps the root (the home folder when absent), or exports it, or opens an export.
int run_map(const CommandSurface& surface, const MapChoice& choice, const PeopleOutput& out);

}  // namespace brivantor::cli
