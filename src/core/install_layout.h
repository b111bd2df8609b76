#pragma once

// Where the program's companions live. The same program runs from its build folder (everything
// beside it) and installed under a prefix (bin/, lib/brivantor/, share/brivantor/): both places
// are tried, beside the program first, so a build never picks up an installed copy.

#include <string>
#include <vector>

namespace brivantor {

// Candidate paths of the window module, in the order they are tried.
std::vector<std::string> window_module_candidates(const std::string& program_folder);

// Candidate folders of the signatures shipped with the program, in the order they are tried.
std::vector<std::string> packaged_database_candidates(const std::string& program_folder);

// Candidate folders of the cleaner definitions shipped with the program (cleaners/ beside it,
// share/brivantor/cleaners installed), in the order they are tried.
std::vector<std::string> packaged_cleaners_candidates(const std::string& program_folder);

}  // namespace brivantor
