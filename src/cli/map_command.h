#pragma once

// map: where a folder's space goes, one level down, largest first.

#include <optional>
#include <string>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"
#include "core/json.h"

namespace brivantor::cli {

// The rows of a map answer: the folder itself, then its children largest first, each as
// {size, files, path}; the entry that sums the children beyond those kept reads "(the other
// entries)".
std::vector<std::vector<std::string>> map_rows(const Json& answer);

// Maps `root` (the home folder when absent).
int run_map(const CommandSurface& surface, const std::optional<std::string>& root,
            const PeopleOutput& out);

}  // namespace brivantor::cli
