#pragma once

#include "core/command_surface.h"

namespace brivantor::cli {

// True when the arguments ask for the command line rather than the window (whose own options are
// --automation and --verbose).
bool wants_command_line(int argc, char** argv);

// True when the window was asked to write its trace lines (--verbose); without it a terminal
// that started the window only sees failures.
bool window_trace_wanted(int argc, char** argv);

// Runs the command line and returns the process exit code: 0 result, 1 error answer, 2 bad usage.
int run(int argc, char** argv, const CommandSurface& surface, Runtime& runtime);

}  // namespace brivantor::cli
