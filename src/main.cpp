#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "cli/cli.h"
#include "commands/command_table.h"
#include "commands/startup_hook.h"
#include "core/console.h"
#include "core/env_file.h"

namespace {

using RunWindow = int (*)(int, char**, const brivantor::CommandSurface*,
                          const std::function<void()>*);

// The window and its web view live in brivantor-window.so beside the program; the command line
// never loads them.
int open_window(int argc, char** argv, const brivantor::CommandSurface& surface,
                brivantor::Runtime& runtime) {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string module =
      (ec ? std::filesystem::path(".") : program.parent_path()) / "brivantor-window.so";
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "brivantor: cannot load the window: %s\n", dlerror());
    return 1;
  }
  auto run_window = reinterpret_cast<RunWindow>(dlsym(handle, "brivantor_run_window"));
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
  if (cli::wants_command_line(argc, argv)) console::send_everything_to_stderr();
  load_env_file();

  // Both live until the process ends: closing the window abandons running tasks, it does not
  // wait for them.
  auto* runtime = new Runtime();
  auto* surface = new CommandSurface(command_table(), *runtime);

  const int code = cli::wants_command_line(argc, argv)
                       ? cli::run(argc, argv, *surface, *runtime)
                       : open_window(argc, argv, *surface, *runtime);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
