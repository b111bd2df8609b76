#pragma once

// The downloads guard: a process of the user's session that scans files as they finish arriving
// in watched folders, sets detections aside and tells the person. Its settings, its autostart
// entry and the commands that Settings calls.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/answer.h"
#include "core/json.h"

namespace brivantor {

enum class GuardAction { QuarantineAndNotify, NotifyOnly };

struct GuardSettings {
  bool enabled = false;
  std::vector<std::string> folders;  // empty: the downloads folder
  GuardAction action = GuardAction::QuarantineAndNotify;
};

// The settings' file text and back; a damaged text gives the defaults.
std::string guard_settings_text(const GuardSettings& settings);
GuardSettings parse_guard_settings(std::string_view text);

// The action's key in settings and answers ("quarantine", "notify") and back.
std::string_view guard_action_key(GuardAction action);
std::optional<GuardAction> guard_action_from_key(std::string_view key);

// Names browsers and download tools give a file while it is still arriving; it is scanned once
// renamed to its final name.
bool is_partial_download(std::string_view name);

// The downloads folder named in an XDG user-dirs file (`XDG_DOWNLOAD_DIR="$HOME/..."`), as
// xdg-user-dir reads it; `home`/Downloads when it names none or names the home itself.
std::string download_folder_from_user_dirs(std::string_view user_dirs, const std::string& home);

// The autostart entry that starts `program` guard with the session.
std::string guard_autostart_entry(const std::string& program);

// One word of a desktop entry's Exec line, quoted where the entry format asks for it.
std::string desktop_exec_word(const std::string& word);

// What the keep list, the allowed detections and the history say to the guard. Each may be left
// empty; an empty one keeps nothing, allows nothing and writes nothing.
struct GuardPolicy {
  std::function<bool(const std::string& path)> is_kept;
  std::function<bool(const std::string& path, const std::string& threat)> is_allowed;
  std::function<void(const Json& record)> record;
};

GuardPolicy default_guard_policy();

// Where things live: the settings file, the autostart folder, the lock.
std::optional<std::string> guard_settings_folder();
std::optional<std::string> guard_lock_file();
GuardSettings load_guard_settings();
// The folders a guard with `settings` watches.
std::vector<std::string> guard_folders(const GuardSettings& settings);

struct GuardOptions {
  bool verbose = false;  // one JSON line per verdict on stdout
};

// Runs the guard until it is asked to end or its settings turn it off. The exit code: 0 ended as
// asked, 1 another guard runs, 2 could not start (the reason notified and on stderr).
int run_guard(const GuardOptions& options, const GuardPolicy& policy);

// The commands behind Settings: the settings with whether a guard runs ("running", "pid"), and
// changing them, which writes or removes the autostart entry and starts a guard when turned on.
Answer get_guard_settings();
Answer set_guard_settings(bool enabled, const std::optional<std::vector<std::string>>& folders,
                          const std::optional<std::string>& action);

}  // namespace brivantor
