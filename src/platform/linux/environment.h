#pragma once

// Linux-side helpers for folders named by the environment.

#include <optional>
#include <string>

namespace brivantor::platform::linux_side {

// The variable's value when it is an absolute path.
std::optional<std::string> absolute_env(const char* name);

// An XDG base folder: the variable when it holds an absolute path, else its place in the home.
std::optional<std::string> xdg_folder(const char* name, const char* below_home);

}  // namespace brivantor::platform::linux_side
