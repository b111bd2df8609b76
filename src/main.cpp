#include <cstdio>
#include <cstdlib>

#include "cli/cli.h"
#include "commands/command_table.h"
#include "core/env_file.h"

#if __has_include("shell/shell.h")
#include "shell/shell.h"
#define BRIVANTOR_HAS_WINDOW 1
#endif

int main(int argc, char** argv) {
  using namespace brivantor;
  load_env_file();

  // Both live until the process ends: closing the window abandons running tasks, it does not
  // wait for them.
  auto* runtime = new Runtime();
  auto* surface = new CommandSurface(command_table(), *runtime);

  int code = 0;
  if (cli::wants_command_line(argc, argv)) {
    code = cli::run(argc, argv, *surface, *runtime);
  } else {
#ifdef BRIVANTOR_HAS_WINDOW
    code = run_window(argc, argv, *surface, *runtime);
#else
    std::fputs("brivantor: this build has no window; see brivantor --help\n", stderr);
    code = 2;
#endif
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
