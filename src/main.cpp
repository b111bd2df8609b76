#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "cli/cli.h"
#include "commands/command_table.h"
#include "commands/history/history_recorder.h"
#include "commands/startup_hook.h"
#include "core/console.h"
#include "core/install_layout.h"
#include "env_file.h"
#include "platform/processes.h"

namespace {

using RunWindow = int (*)(int, char**, const brivantor::CommandSurface*,
                          const std::function<void()>*);

// The window and its web view live in brivantor-window.so (beside the program, or in
// lib/brivantor when installed); the command line never loads them.
int open_window(int argc, char** argv, const brivantor::CommandSurface& surface,
                brivantor::Runtime& runtime) {
  const auto candidates =
      brivantor::window_module_candidates(brivantor::platform::program_folder().value_or("."));
  std::string module = candidates.front();
  for (const std::string& candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) {
      module = candidate;
      break;
    }
  }
  const brivantor::platform::ModuleEntry entry =
      brivantor::platform::load_module_entry(module, "brivantor_run_window");
  if (!entry.loaded) {
    std::fprintf(stderr, "brivantor: cannot load the window: %s\n", entry.error.c_str());
    return 1;
  }
  auto run_window = reinterpret_cast<RunWindow>(entry.address);
  if (run_window == nullptr) {
    std::fprintf(stderr, "brivantor: %s has no window entry\n", module.c_str());
    return 1;
  }
  const std::function<void()> startup_hook = [&runtime] { brivantor::run_startup_hook(runtime); };
  return run_window(argc, argv, &surface, &startup_hook);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brivantor;
  // The command line's stdout carries only JSON, from the very first console line on.
  if (cli::wants_command_line(argc, argv)) {
    console::send_everything_to_stderr();
  } else if (!cli::window_trace_wanted(argc, argv)) {
    // The trace of a window's commands is for whoever debugs it (--verbose), not for the
    // terminal it was started from; failures still show.
    console::set_sink([](std::string_view line, bool is_error) {
      if (!is_error) return;
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fputc('\n', stderr);
    });
  }
  load_env_file();

  // Both live until the process ends: closing the window abandons running tasks, it does not
  // wait for them.
  auto* runtime = new Runtime();
  const bool command_line = cli::wants_command_line(argc, argv);
  auto* surface = new CommandSurface(
      command_table(command_line ? command_line_starter() : std::string(kByWindow)), *runtime);

  const int code = cli::wants_command_line(argc, argv)
                       ? cli::run(argc, argv, *surface, *runtime)
                       : open_window(argc, argv, *surface, *runtime);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
