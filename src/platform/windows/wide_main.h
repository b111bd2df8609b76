#pragma once

#include <cwchar>

namespace brivantor::platform::windows_side {

// Runs `main` with the wide arguments as UTF-8 and standard streams carrying bytes unchanged.
// `empty_command_line`, when given, is the one argument used when there is none.
int run_main(int argc, wchar_t** wide_argv, const char* empty_command_line);

}  // namespace brivantor::platform::windows_side
