#include "platform/system_helper.h"

#include <unistd.h>

#include "platform/processes.h"

namespace brivantor::platform {

std::optional<std::string> system_helper_path() {
  const auto folder = program_folder();
  if (!folder) return std::nullopt;
  for (const std::string& path :
       {*folder + "/brivantor-system", *folder + "/../libexec/brivantor/brivantor-system"}) {
    if (is_executable_file(path)) return path;
  }
  return std::nullopt;
}

bool is_administrator() { return geteuid() == 0; }

std::optional<std::string> pkexec_path() {
  // Only the system's copy: a pkexec found on the caller's PATH could be anything.
  for (const char* path : {"/usr/bin/pkexec", "/bin/pkexec"}) {
    if (is_executable_file(path)) return std::string(path);
  }
  return std::nullopt;
}

}  // namespace brivantor::platform
