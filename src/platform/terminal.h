#pragma once

// The terminal the command line writes to, and the user's interrupt key.

#include <atomic>
#include <optional>

namespace brivantor::platform {

// Whether standard output is a terminal (a person watching) rather than a file or a pipe.
bool stdout_is_terminal();

// Whether standard error is a terminal: progress drawn there never mixes with what stdout carries.
bool stderr_is_terminal();

// The width in columns of the terminal on standard output, else on standard error, when there is
// one.
std::optional<int> terminal_columns();

// The first interrupt (Ctrl-C) sets `flag` instead of ending the program, so a long task can stop
// cleanly; a second one ends the program at once. `flag` must outlive the program's run.
void catch_first_interrupt(std::atomic<bool>& flag);

}  // namespace brivantor::platform
