#pragma once

// clean: the cleaners on this machine (--list), what the cleaning scan would delete (--preview),
// or deleting what the named categories and cleaners take. A name is a category key (the whole
// category), a cleaner's id ("firefox") or one of its rows ("chromium.cache").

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

// The cleaners as a table: id, rows, label in the person's language, group, found, running,
// needs root; then the notes.
int run_clean_list(const CommandSurface& surface, const PeopleOutput& out);

// Lists the files the named categories and cleaners take (everything when none is named), the
// totals with each file once, and each running application's note.
int run_clean_preview(const CommandSurface& surface, const std::vector<std::string>& names,
                      const PeopleOutput& out);

// Deletes what each named category and cleaner takes; never called without a name. An unknown
// name is bad usage (2), and nothing is deleted.
int run_clean(const CommandSurface& surface, const std::vector<std::string>& names,
              const PeopleOutput& out);

}  // namespace brivantor::cli
