#pragma once

// The command line of what runs by itself: `brivantor guard` and `brivantor schedule ...`, and the
// notification that ends a scheduled run.

#include <CLI/CLI.hpp>
#include <functional>
#include <string_view>

#include "core/command_surface.h"

namespace brivantor::cli {

struct PeopleOutput;

// Adds the `guard` and `schedule` subcommands; the one picked sets `chosen`.
void add_unattended_commands(CLI::App& app, const CommandSurface& surface, bool& json,
                             std::function<int()>& chosen,
                             const std::function<PeopleOutput(bool)>& output_for);

// When this run was started by a schedule (BRIVANTOR_RUN_BY=schedule), tells its result;
// `verb` is the subcommand that ran and `exit_code` how it ended.
void tell_scheduled_result(std::string_view verb, int exit_code);

}  // namespace brivantor::cli
