#pragma once

// The subcommands for people on a terminal (scan, clean, disk, large, top, startup): tables and
// summaries instead of JSON, each calling the same commands as the window.

#include <string_view>

#include "core/command_surface.h"

namespace brivantor::cli {

bool is_people_command(std::string_view verb);

// Exit code: 0 success, 1 an error answer (scan: something found), 2 bad usage (scan: an error).
int run_people_command(int argc, char** argv, const CommandSurface& surface);

}  // namespace brivantor::cli
