#include <cstdlib>

#include "core/json.h"
#include "platform/folders.h"
#include "platform/linux/environment.h"
#include "platform/platform.h"

namespace brivantor::platform {
namespace {

using linux_side::absolute_env;
using linux_side::xdg_folder;

std::optional<UserFolder> named_or_own(const char* name,
                                       const std::optional<std::string>& own_folder) {
  bool invalid = false;
  if (auto value = environment_folder(name, invalid)) return UserFolder{*value, true};
  if (invalid || !own_folder) return std::nullopt;
  return UserFolder{*own_folder, false};
}

}  // namespace

std::optional<std::string> environment_folder(const char* name, bool& invalid) {
  invalid = false;
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  std::string text(value);
  if (utf8_lossy(text) != text) {
    invalid = true;
    return std::nullopt;
  }
  return text;
}

std::optional<UserFolder> temp_folder() {
  const auto own = absolute_env("TMPDIR");
  auto folder = named_or_own("TEMP", own ? own : std::optional<std::string>("/tmp"));
  if (folder) folder->keeps_recent_files = !folder->from_environment;
  return folder;
}

std::optional<UserFolder> roaming_data_folder() {
  return named_or_own("APPDATA", xdg_folder("XDG_CONFIG_HOME", "/.config"));
}

std::optional<UserFolder> local_data_folder() {
  return named_or_own("LOCALAPPDATA", xdg_folder("XDG_CACHE_HOME", "/.cache"));
}

std::optional<std::string> state_folder() { return xdg_folder("XDG_STATE_HOME", "/.local/state"); }

}  // namespace brivantor::platform
