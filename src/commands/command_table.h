#pragma once

#include <vector>

#include "core/command_surface.h"

namespace brivantor {

// Every command of the program, in the order the command list shows them.
std::vector<Command> command_table();

}  // namespace brivantor
