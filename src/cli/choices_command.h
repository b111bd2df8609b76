#pragma once

// What the person chose and what was done: `keep`, `allow` and `history`.

#include <string>

#include "cli/people_output.h"
#include "core/command_surface.h"

namespace brivantor::cli {

// A path typed on the command line as answers write paths: made absolute against the working
// folder ("~" stays, since the list expands it), its bytes escaped.
std::string typed_path_text(const std::string& typed);

int run_keep_list(const CommandSurface& surface, const PeopleOutput& out);
int run_keep_add(const CommandSurface& surface, const std::string& path, const PeopleOutput& out);
int run_keep_remove(const CommandSurface& surface, const std::string& path,
                    const PeopleOutput& out);
// Sets the stored list aside (a damaged one included) and starts an empty one.
int run_keep_reset(const CommandSurface& surface, const PeopleOutput& out);

int run_allow_file(const CommandSurface& surface, const std::string& path, const PeopleOutput& out);
int run_allow_list(const CommandSurface& surface, const PeopleOutput& out);
int run_allow_remove(const CommandSurface& surface, const std::string& sha256,
                     const PeopleOutput& out);

enum class HistoryFormat { Table, Json, Csv };

// Every record: a table for a person (newest first), or oldest first as a JSON array or CSV.
int run_history(const CommandSurface& surface, HistoryFormat format);

}  // namespace brivantor::cli
