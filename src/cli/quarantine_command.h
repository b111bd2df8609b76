#pragma once

// quarantine list|restore|delete, and setting a scan's finds aside.

#include <optional>
#include <string>
#include <vector>

#include "cli/people_output.h"
#include "core/command_surface.h"
#include "core/json.h"

namespace brivantor::cli {

// The infected files among a scan's records, with their detection names and what the scan read
// of each (its "scanned" object, or an empty one), so the move checks it moves that very file.
struct Finds {
  std::vector<std::string> paths;
  std::vector<std::string> reasons;
  std::vector<Json> scanned;
};
Finds infected_in(const Json& records);

// One line per file of a quarantine_files_cmd answer: "PATH: moved to quarantine (ID)" on
// stdout, "PATH: REASON QUARANTINE FAILED" on stderr.
struct MoveLine {
  std::string text;
  bool to_stderr = false;
};
std::vector<MoveLine> move_lines(const Json& moved);

// The answer of quarantine_files_cmd for the finds; an error answer when the quarantine could not
// be opened.
Answer quarantine_finds(const CommandSurface& surface, const Finds& finds);

// The listed ids that `wanted` names: itself when it is listed, else every listed id it begins.
std::vector<std::string> ids_named_by(const std::vector<std::string>& listed,
                                      const std::string& wanted);

int run_quarantine_list(const CommandSurface& surface, const PeopleOutput& out);
int run_quarantine_restore(const CommandSurface& surface, const std::string& id,
                           const std::optional<std::string>& target, const PeopleOutput& out,
                           bool and_allow = false);
int run_quarantine_delete(const CommandSurface& surface, const std::vector<std::string>& ids,
                          const PeopleOutput& out);

}  // namespace brivantor::cli
