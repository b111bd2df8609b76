#pragma once

// clean: what the cleaning scan would delete (--preview), or deleting the named categories.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"

namespace brivantor::cli {

// The category keys people name, in the cleaning scan's order, as the command surface lists them
// for the command that cleans one category.
std::vector<std::string> clean_category_keys(const CommandSurface& surface);

// Lists the files of `categories` (all of them when empty), then the totals per category.
int run_clean_preview(const CommandSurface& surface, const std::vector<std::string>& categories,
                      const PeopleOutput& out);

// Deletes the files of each named category; never called without one.
int run_clean(const CommandSurface& surface, const std::vector<std::string>& categories,
              const PeopleOutput& out);

}  // namespace brivantor::cli
