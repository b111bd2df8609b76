#pragma once

#include <functional>

#include "core/command_surface.h"

namespace brivantor {

// Opens the window with the compiled-in page, calls `startup_hook` once the page is loading and
// runs the event loop until the window closes; returns the process exit code. With
// `--automation` the window lets WebKitWebDriver drive it.
int run_window(int argc, char** argv, const CommandSurface& surface,
               const std::function<void()>& startup_hook);

}  // namespace brivantor

// The window lives in a module of its own (brivantor-window.so beside the program), loaded only
// when the window opens, so that the command line starts without the web view's libraries.
extern "C" int brivantor_run_window(int argc, char** argv, const brivantor::CommandSurface* surface,
                                    const std::function<void()>* startup_hook);
