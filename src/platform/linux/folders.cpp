#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/json.h"
#include "platform/linux/environment.h"
#include "platform/linux/test_hooks.h"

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

std::vector<std::pair<std::string, std::string>> definition_folders() {
  std::vector<std::pair<std::string, std::string>> folders;
  const auto add = [&folders](const char* name, const std::optional<std::string>& folder) {
    if (folder) folders.emplace_back(name, *folder);
  };
  add("HOME", home_folder());
  add("XDG_CACHE_HOME", xdg_folder("XDG_CACHE_HOME", "/.cache"));
  add("XDG_CONFIG_HOME", xdg_folder("XDG_CONFIG_HOME", "/.config"));
  add("XDG_DATA_HOME", xdg_folder("XDG_DATA_HOME", "/.local/share"));
  add("XDG_STATE_HOME", xdg_folder("XDG_STATE_HOME", "/.local/state"));
  const auto tmpdir = absolute_env("TMPDIR");
  add("TMP", tmpdir ? tmpdir : std::optional<std::string>("/tmp"));
  add("VAR_TMP", std::string("/var/tmp"));
  return folders;
}

std::string system_drive() { return linux_side::system_root(); }

std::optional<std::string> system_log_folder() { return "/var/log"; }

std::optional<std::string> recycle_bin_folder() {
  const auto data = local_app_data_folder();
  if (!data) return std::nullopt;
  return *data + "/Trash/files";
}

std::string system_signature_folder() { return "/var/lib/clamav"; }

}  // namespace brivantor::platform
