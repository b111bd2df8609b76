#pragma once

// The helper that does the system's own cleaning jobs as root (brivantor-system), and how this
// process reaches it: straight when it is the administrator already, else through pkexec, which
// asks polkit. The window itself never runs as root.

#include <optional>
#include <string>

namespace brivantor::platform {

// The helper beside the program (a build folder) or where the package installs it
// (libexec/brivantor beside bin/); nothing where there is none (Windows).
std::optional<std::string> system_helper_path();

// Whether this process already has the administrator's rights (effective user id 0).
bool is_administrator();

// pkexec, where polkit installs it; nothing when it is not installed.
std::optional<std::string> pkexec_path();

}  // namespace brivantor::platform
