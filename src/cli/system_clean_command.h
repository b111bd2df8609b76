#pragma once

// clean --system: the system's own areas (the package cache, the journal, rotated logs, crash
// reports, snap revisions, Flatpak runtimes). --preview measures them without privilege; naming
// jobs runs each through the polkit helper, which asks the administrator on this terminal
// (pkexec), or straight away when the caller is root.

#include <string>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"

namespace brivantor::cli {

// Exit code 0 when every job named was done, 1 when one failed or was not authorised, 2 for a
// name that is no job (nothing runs then).
int run_system_clean(const CommandSurface& surface, const std::vector<std::string>& names,
                     bool preview, const PeopleOutput& out);

}  // namespace brivantor::cli
