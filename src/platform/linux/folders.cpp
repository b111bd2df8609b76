#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/linux/environment.h"
#include "platform/platform.h"

namespace brivantor::platform {

namespace linux_side {

std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> xdg_folder(const char* name, const char* below_home) {
  if (auto value = absolute_env(name)) return value;
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home + below_home;
}

}  // namespace linux_side

using linux_side::absolute_env;

std::optional<std::string> home_folder() {
  if (auto home = absolute_env("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::optional<std::string> local_app_data_folder() {
  return linux_side::xdg_folder("XDG_DATA_HOME", "/.local/share");
}

}  // namespace brivantor::platform
