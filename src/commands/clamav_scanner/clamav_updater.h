#pragma once

// The signature updater (freshclam) run as a child process, the reload that follows a successful
// update, and the background task that keeps the signatures current.

#include <chrono>
#include <optional>
#include <string>

#include "commands/clamav_scanner/clamav_database.h"
#include "commands/clamav_scanner/clamav_engine.h"
#include "core/expected.h"

namespace brivantor {

constexpr std::string_view kSignatureMirror = "database.clamav.net";
constexpr std::chrono::seconds kUpdateInterval{86'400};

// The two-line configuration file the updater is given.
std::string updater_configuration(const std::string& database_folder);

// freshclam in `program_folder`, else the first one on `search_path`.
std::optional<std::string> find_updater(const std::string& program_folder,
                                        const std::string& search_path);

struct UpdateSetup {
  DatabaseLocations locations;
  std::string program_folder;  // where the updater is looked for first
  std::string search_path;     // then here (a PATH value)
};

UpdateSetup default_update_setup();

// Runs the updater once; after exit code 0 the engine is reloaded from the database folder under
// the write lock. The value tells whether a reload happened; the error is why the job stopped.
Expected<bool> run_update_job(EngineState& state, const UpdateSetup& setup);

// Initialises the process-wide engine, then updates at once and every day, for ever. Every
// outcome is dropped.
[[noreturn]] void run_background_signature_task(EngineState& state);

}  // namespace brivantor
