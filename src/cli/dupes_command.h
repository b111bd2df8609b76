#pragma once

// dupes: the duplicate files under folders, as du-like lines (size, tab, path), one block per
// group, largest waste first. Acting on them stays in the window, or in scripts through
// `brivantor call resolve_duplicates_cmd`.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"
#include "core/json.h"

namespace brivantor::cli {

// The lines of a find_duplicates_cmd answer: "SIZE<TAB>PATH" per copy, an empty line between
// groups.
std::vector<std::string> dupes_lines(const Json& answer);

// Searches `paths` (the home folder when none) for files of at least `min_size` bytes.
int run_dupes(const CommandSurface& surface, const std::vector<std::string>& paths,
              std::uint32_t min_size, const PeopleOutput& out);

}  // namespace brivantor::cli
