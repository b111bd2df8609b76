// The entry of brivantor.exe (only the program links this file; the test program has its own).

#include <cstdio>

#include "platform/windows/wide_main.h"

int wmain(int argc, wchar_t** wide_argv) {
  // The Windows build has no window yet: started without arguments, it says so and shows how to
  // use the command line, instead of failing to load a window module.
  if (argc <= 1) {
    std::fputs(
        "brivantor: this build of Brivantor is the command line; the window is not part of it.\n",
        stderr);
  }
  return brivantor::platform::windows_side::run_main(argc, wide_argv, "--help");
}
