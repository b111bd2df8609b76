#pragma once

#include "core/runtime.h"

namespace brivantor {

// Called once by the window before its event loop runs; starts background work and returns at
// once.
void run_startup_hook(Runtime& runtime);

}  // namespace brivantor
