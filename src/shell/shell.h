#pragma once

#include "core/command_surface.h"
#include "core/runtime.h"

namespace brivantor {

// Opens the window with the compiled-in page and runs its event loop until the window closes;
// returns the process exit code. With `--automation` the window lets WebKitWebDriver drive it.
int run_window(int argc, char** argv, const CommandSurface& surface, Runtime& runtime);

}  // namespace brivantor
