#pragma once

#include <cstdio>

#include "core/command_surface.h"

namespace brivantor::cli {

// Reads calls as JSON lines from stdin and runs them concurrently in this one process; returns
// once input ends and every running call has answered.
int run_stdio_session(const CommandSurface& surface, Runtime& runtime);

// The same for calls read from `input`; answers and events go to stdout.
void run_stdio_calls(const CommandSurface& surface, std::FILE* input);

}  // namespace brivantor::cli
