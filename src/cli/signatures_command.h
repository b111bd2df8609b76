#pragma once

// The signature set in use, in words (scan's summary), and `brivantor update`.

#include <string>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"
#include "core/json.h"

namespace brivantor::cli {

// The lines that tell which set is in use, how old it is, and the warning when it is old or only
// the test set, from a get_signature_set_cmd answer.
std::vector<std::string> signature_lines(const Json& set);

// The lines for the set in use now (none when the answer is an error).
std::vector<std::string> signature_lines(const CommandSurface& surface);

// Runs the updater on the user's signatures when they are in use, its output passed through as
// it comes (with its download progress on a terminal). Exit code 0 updated or nothing to do
// (the system's set is in use, or already up to date), 1 when the update failed.
int run_update(const CommandSurface& surface, const PeopleOutput& out);

}  // namespace brivantor::cli
