#pragma once

// The signature updater (freshclam) run as a child process, the reload that follows a successful
// update, and the background task that keeps the signatures current.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "commands/clamav_scanner/clamav_database.h"
#include "commands/clamav_scanner/clamav_engine.h"
#include "core/expected.h"

namespace brivantor {

constexpr std::string_view kSignatureMirror = "database.clamav.net";
constexpr std::chrono::seconds kUpdateInterval{86'400};

// The configuration file the updater is given. `owner`: the account the updater works as when it
// runs as root (it otherwise drops to its own account, which can write no user's folder).
std::string updater_configuration(const std::string& database_folder,
                                  const std::optional<std::string>& owner = std::nullopt);

// freshclam in `program_folder`, else the first one on `search_path`.
std::optional<std::string> find_updater(const std::string& program_folder,
                                        const std::string& search_path);

struct UpdateSetup {
  DatabaseLocations locations;
  std::string program_folder;  // where the updater is looked for first
  std::string search_path;     // then here (a PATH value)
  // For a person watching: the updater draws its download progress, and its output is handed
  // over as it comes.
  bool show_progress = false;
  std::function<void(std::string_view)> on_output = nullptr;
  // Whether a job that finds the system's set in use loads an engine that is not loaded (the
  // background task, which keeps trying); a person's update only reloads one in use.
  bool load_when_empty = true;
  // A person's update works on the user's folder even while the system's set is in use, so a
  // system set that stopped being kept fresh (or lies about its version) never leaves them
  // without a way to update.
  bool update_user_set_always = false;
};

UpdateSetup default_update_setup();

enum class UpdateOutcome {
  Updated,      // the updater ended with exit code 0 and the engine was reloaded
  NotUpdated,   // it ended otherwise (freshclam says 1 for "already up to date"): engine kept
  SystemInUse,  // the system's set is in use: its own updater keeps it, none was run here
};

struct UpdateReport {
  UpdateOutcome outcome = UpdateOutcome::NotUpdated;
  int exit_code = 0;  // the updater's, when it ran
  // The engine was loaded again with other signatures than before.
  bool reloaded = false;
};

// Runs the updater once on the user's folder unless the system's set is the one loaded (always,
// with `update_user_set_always`); after exit code 0 the engine is reloaded under the write lock
// from the set that loads. While the system's set is in use nothing is run, and the engine is
// reloaded only if the sets on disk changed since it was loaded. The error is why the job
// stopped.
Expected<UpdateReport> run_update_job(EngineState& state, const UpdateSetup& setup);

// Initialises the process-wide engine, then updates at once and every day, for ever. Every
// outcome is dropped.
[[noreturn]] void run_background_signature_task(EngineState& state);

}  // namespace brivantor
