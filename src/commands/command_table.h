#pragma once

#include <string>
#include <vector>

#include "core/command_surface.h"

namespace brivantor {

// Every command of the program, in the order the command list shows them. The records the
// history keeps of its calls name `who` as the one who started them.
std::vector<Command> command_table(std::string who = "window");

}  // namespace brivantor
