#pragma once

// disk, large, top and startup: one command each, shown as an aligned table.

#include <cstdint>
#include <optional>

#include "cli/people_output.h"
#include "core/command_surface.h"

namespace brivantor::cli {

int run_disk(const CommandSurface& surface, const PeopleOutput& out);
// The `count` largest files of the home folder, `depth` levels down (every level when absent).
int run_large(const CommandSurface& surface, std::uint32_t count,
              std::optional<std::uint32_t> depth, const PeopleOutput& out);
int run_top(const CommandSurface& surface, const PeopleOutput& out);
int run_startup(const CommandSurface& surface, const PeopleOutput& out);

}  // namespace brivantor::cli
