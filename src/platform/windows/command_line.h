#pragma once

// A child's argument vector as one Windows command line, which the child splits again by the
// rules of CommandLineToArgvW and the C runtime.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::platform {

// `argument` written so that the child reads it back unchanged: quoted when it is empty or holds
// white space or a quote, with backslashes doubled only where they precede a quote.
std::string quoted_argument(std::string_view argument);

// The program in quotes followed by each argument; nothing when the program's path holds a quote,
// which the child's reading of its own name could not take back.
std::optional<std::string> command_line(std::string_view program,
                                        const std::vector<std::string>& args);

// Batch files run through cmd.exe, which reads the line by other rules than the ones above.
bool is_batch_file(std::string_view program);

}  // namespace brivantor::platform
