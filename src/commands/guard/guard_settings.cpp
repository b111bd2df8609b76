#include <string>

#include "commands/allowed/allowed_list.h"
#include "commands/guard/guard.h"
#include "commands/guard/guard_history.h"
#include "commands/guard/guard_status.h"
#include "commands/keep/keep_list.h"
#include "platform/autostart.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/session.h"
#include "platform/settings_file.h"

namespace brivantor {
namespace {

constexpr const char* kSettingsName = "guard.json";
constexpr const char* kAutostartName = "com.brivantor.guard.desktop";
constexpr const char* kLockName = "brivantor-guard.lock";
constexpr std::size_t kLargestSettings = std::size_t{64} * 1024;

std::string program_file() { return platform::program_folder().value_or(".") + "/brivantor"; }

Json settings_json(const GuardSettings& settings) {
  Json folders = Json::array();
  for (const auto& folder : guard_folders(settings)) folders.push_back(escape_path(folder));
  Json answer{{"enabled", settings.enabled},
              {"folders", folders},
              {"action", guard_action_key(settings.action)}};
  const auto lock = guard_lock_file();
  const auto holder = lock ? platform::instance_lock_holder(*lock) : std::nullopt;
  answer["running"] = holder.has_value();
  answer["pid"] = holder ? Json(*holder) : Json(nullptr);
  // What the running guard itself says it watches: a folder gone since it started, or one that
  // turned out to be a link, reads as it really is.
  const auto watched = holder ? read_guard_status(*holder) : std::nullopt;
  answer["watching"] = watched ? watched_json(*watched) : Json(nullptr);
  answer["keep_list_damaged"] = keep_list_damaged();
  return answer;
}

}  // namespace

std::optional<std::string> guard_settings_folder() {
  const auto config = platform::user_config_folder();
  if (!config) return std::nullopt;
  return *config + "/brivantor";
}

std::optional<std::string> guard_lock_file() {
  const auto runtime = platform::user_runtime_folder();
  if (!runtime) return std::nullopt;
  return *runtime + "/" + kLockName;
}

GuardSettings load_guard_settings() {
  const auto folder = guard_settings_folder();
  if (!folder) return {};
  const auto file = platform::read_settings_file(*folder + "/" + kSettingsName, kLargestSettings);
  if (file.state != platform::SettingsFileState::Read) return {};
  return parse_guard_settings(file.content);
}

std::vector<std::string> guard_folders(const GuardSettings& settings) {
  if (!settings.folders.empty()) return settings.folders;
  const auto home = platform::home_folder();
  if (!home) return {};
  std::string user_dirs;
  if (const auto config = platform::user_config_folder()) {
    const auto file = platform::read_settings_file(*config + "/user-dirs.dirs", kLargestSettings);
    if (file.state == platform::SettingsFileState::Read) user_dirs = file.content;
  }
  return {download_folder_from_user_dirs(user_dirs, *home)};
}

// The guard honours what the person chose, as every other run does: kept paths are not scanned,
// allowed files are clean, and each detection goes to the history.
GuardPolicy default_guard_policy() {
  return {
      [](const std::string& path) { return is_kept(path); },
      [](const std::string& path, const std::string& threat) { return is_allowed(path, threat); },
      [](const Json& event) {
        // A history that cannot be written is said on the console; the guard goes on.
        (void)append_history(guard_history_record(event, history_now()));
      },
  };
}

Answer get_guard_settings() { return Answer::ok(settings_json(load_guard_settings())); }

Answer set_guard_settings(bool enabled, const std::optional<std::vector<std::string>>& folders,
                          const std::optional<std::string>& action) {
  GuardSettings settings = load_guard_settings();
  settings.enabled = enabled;
  if (folders) {
    std::vector<std::string> chosen;
    for (const auto& folder : *folders) {
      if (folder.empty() || folder.front() != '/') {
        return Answer::fail(ErrorCode::InvalidArgument,
                            "Dossier invalide (chemin absolu attendu): " + escape_path(folder),
                            {escape_path(folder)});
      }
      chosen.push_back(folder);
    }
    settings.folders = std::move(chosen);
  }
  if (action) {
    const auto chosen = guard_action_from_key(*action);
    if (!chosen)
      return Answer::fail(ErrorCode::InvalidArgument, "Action inconnue: " + *action, {*action});
    settings.action = *chosen;
  }
  const auto folder = guard_settings_folder();
  if (!folder)
    return Answer::fail(ErrorCode::ConfigUnknown,
                        "Impossible de trouver le dossier de configuration");
  if (auto written =
          platform::write_user_file(*folder, kSettingsName, guard_settings_text(settings), 0600);
      !written) {
    return Answer::fail(ErrorCode::WriteFailed,
                        "Erreur écriture " + std::string(kSettingsName) + ": " + written.error(),
                        {std::string(kSettingsName), written.error()});
  }
  const auto autostart = platform::autostart_folders().user;
  if (!autostart)
    return Answer::fail(ErrorCode::ConfigUnknown, "Impossible de trouver le dossier autostart");
  const Status entry = enabled
                           ? platform::write_user_file(*autostart, kAutostartName,
                                                       guard_autostart_entry(program_file()), 0644)
                           : platform::remove_user_file(*autostart, kAutostartName);
  if (!entry)
    return Answer::fail(ErrorCode::WriteFailed, "Erreur entrée autostart: " + entry.error());
  // A running guard reads its settings again by itself (and ends when turned off); one is
  // started now when turned on, rather than at the next sign-in.
  const auto lock = guard_lock_file();
  if (enabled && lock && !platform::instance_lock_holder(*lock)) {
    if (auto started = platform::start_detached({program_file(), {"guard"}, {}}); !started) {
      return Answer::fail(ErrorCode::Failed,
                          "Impossible de démarrer la protection: " + started.error());
    }
  }
  return Answer::ok(settings_json(settings));
}

}  // namespace brivantor
