#pragma once

// Running other programs: where this program lives, finding a program on the search path, and
// starting a child process with an argument vector (never through a shell).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace brivantor::platform {

// The folder that holds the running program file.
std::optional<std::string> program_folder();

// Whether this process runs as the system's superuser (root; on Windows, never: an elevated
// process still acts as its user).
bool running_as_superuser();

// The entry `name` of the program module at `path`, which stays loaded until the process ends.
// `loaded` tells whether the module itself could be loaded; `error` holds the system's words.
struct ModuleEntry {
  void* address = nullptr;
  bool loaded = false;
  std::string error;
};
ModuleEntry load_module_entry(const std::string& path, const std::string& name);

// Sets a variable of this process's environment; a value already set is kept unless `replace`.
bool set_environment_variable(const std::string& name, const std::string& value, bool replace);

// A regular file (links followed) that this process may execute.
bool is_executable_file(const std::string& path);

// The first executable regular file called `name` in the folders of `search_path` (a PATH value).
std::optional<std::string> find_on_search_path(const std::string& name,
                                               const std::string& search_path);

struct ChildRun {
  std::string program;            // full path of the program file
  std::vector<std::string> args;  // arguments after the program name
  std::string working_folder;     // empty: the current one
  // "NAME=value" entries: the child's whole environment; unset: this process's own.
  std::optional<std::vector<std::string>> environment = std::nullopt;
  // Called with each piece of output as it arrives, for a person watching (it is still gathered
  // in the outcome's output).
  std::function<void(std::string_view)> on_output = nullptr;
};

struct ChildOutcome {
  int exit_code = -1;  // -1 when a signal ended the child
  std::string output;  // standard output and standard error, interleaved as written
};

// Starts the child with stdin from /dev/null and waits for it; the error is the reason it could
// not be started.
Expected<ChildOutcome> run_child(const ChildRun& run);

}  // namespace brivantor::platform
