#pragma once

// scan: signature scans of the named files and folders, or the quick scan of the home, with a
// progress line on a terminal and a summary at the end. Ctrl-C stops the scan and still sums up.
// With `quarantine`, the infected files are then moved into the quarantine.

#include <string>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"

namespace brivantor::cli {

int run_scan(const CommandSurface& surface, const std::vector<std::string>& paths, bool quarantine,
             const PeopleOutput& out);

}  // namespace brivantor::cli
