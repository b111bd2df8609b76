#pragma once

// The owning tools the helper hands work to (journalctl, snap, flatpak), found only in the
// system's program folders and run with the helper's fixed environment, never through a shell.

#include <optional>
#include <string>
#include <vector>

namespace brivantor::system_helper {

// The whole environment the helper and its tools run with.
const std::vector<std::string>& fixed_environment();

// Replaces this process's environment with the fixed one; the caller's is never read again.
void use_fixed_environment();

// The program `name` in the system's program folders; with a test root, that root's program
// folders come first (stand-ins for tools that cannot be installed in a test).
std::optional<std::string> find_tool(const std::string& name, const std::string& test_root);

struct ToolRun {
  int exit_code = -1;  // -1: it could not start, or a signal ended it
  std::string output;  // standard output
  std::string errors;  // standard error
};

ToolRun run_tool(const std::string& program, const std::vector<std::string>& args);

}  // namespace brivantor::system_helper
