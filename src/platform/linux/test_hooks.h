#pragma once

// Hooks through which tests stand a folder of their own in for the system's root.

#include <string>

namespace brivantor::platform::linux_side {

// The system drive's root: its proc, sys, dev and run subfolders are the kernel's pseudo file
// systems;
// "/" unless a test set another. An empty text restores "/".
void set_system_root(std::string root);
const std::string& system_root();

// The folder the process table and the kernel's load texts are read from; "/proc" unless a test
// set another. An empty text restores "/proc".
void set_proc_root(std::string root);
const std::string& proc_root();

}  // namespace brivantor::platform::linux_side
