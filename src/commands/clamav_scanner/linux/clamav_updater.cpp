#include "commands/clamav_scanner/clamav_updater.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/clamav_scanner/quarantine_rescan.h"
#include "platform/file_owner.h"
#include "platform/processes.h"

namespace fs = std::filesystem;

namespace brivantor {
namespace {

constexpr std::string_view kUpdaterName = "freshclam";

bool same_daily(const SignatureSet& a, const SignatureSet& b) {
  if (!a.daily || !b.daily) return a.daily.has_value() == b.daily.has_value();
  return a.daily->version == b.daily->version && a.daily->built_at == b.daily->built_at;
}

Status write_configuration(const fs::path& file, const std::string& database_folder,
                           const std::optional<std::string>& owner) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << updater_configuration(database_folder, owner);
  out.close();
  if (!out) {
    return Status::failure("Impossible d'écrire freshclam.conf: " +
                           std::string(std::strerror(errno)));
  }
  return {};
}

// Whether the sets on disk are as they were when the engine was loaded: the one in use, and the
// one preferred now when it is a set that was refused then (trying it again would fail again).
bool sets_unchanged(const SignatureChoice& loaded, const DatabaseLocations& where) {
  const SignatureChoice now = choose_signature_folder(where);
  if (now.set.folder == loaded.set.folder) return same_daily(now.set, loaded.set);
  for (const auto& passed : loaded.refused) {
    if (passed.set.folder == now.set.folder && same_daily(passed.set, now.set)) {
      return same_daily(read_signature_set(loaded.set.folder), loaded.set);
    }
  }
  return false;
}

// Loads the engine again when the sets on disk changed since it was loaded (the system's updater
// brought a new set, or the user's copy became newer); an engine that is not loaded is loaded.
Expected<bool> reload_if_changed(EngineState& state, const DatabaseLocations& where,
                                 bool load_when_empty) {
  auto lock = lock_for_writing(state);
  if (!lock) return Expected<bool>::failure(lock.error());
  if (!state.usable() && !load_when_empty) return false;
  if (state.usable() && state.in_use && sets_unchanged(*state.in_use, where)) return false;
  unload_engine(state);
  if (auto loaded = load_chosen_folder(state, where); !loaded) {
    return Expected<bool>::failure(loaded.error());
  }
  return true;
}

bool system_set_loaded(EngineState& state) {
  auto lock = lock_for_reading(state);
  return lock && state.usable() && state.in_use && state.in_use->origin == SignatureOrigin::System;
}

}  // namespace

std::string updater_configuration(const std::string& database_folder,
                                  const std::optional<std::string>& owner) {
  std::string text = "DatabaseDirectory " + database_folder + "\nDatabaseMirror " +
                     std::string(kSignatureMirror) + "\n";
  if (owner) text += "DatabaseOwner " + *owner + "\n";
  return text;
}

std::optional<std::string> find_updater(const std::string& program_folder,
                                        const std::string& search_path) {
  const std::string beside = program_folder + "/" + std::string(kUpdaterName);
  if (platform::is_executable_file(beside)) return beside;
  return platform::find_on_search_path(std::string(kUpdaterName), search_path);
}

UpdateSetup default_update_setup() {
  const char* path = std::getenv("PATH");
  return {default_database_locations(), program_folder_or_current(), path ? path : ""};
}

Expected<UpdateReport> run_update_job(EngineState& state, const UpdateSetup& setup) {
  using Report = Expected<UpdateReport>;
  const auto& where = setup.locations;
  if (!setup.update_user_set_always && system_set_loaded(state)) {
    const auto reloaded = reload_if_changed(state, where, setup.load_when_empty);
    if (!reloaded) return Report::failure(reloaded.error());
    return UpdateReport{UpdateOutcome::SystemInUse, 0, *reloaded};
  }
  if (auto prepared = prepare_database_folder(where); !prepared) {
    return Report::failure(prepared.error());
  }

  const fs::path database_folder(where.database_folder);
  const fs::path config_folder = database_folder.parent_path();
  if (config_folder.empty()) return Report::failure("Chemin base invalide");
  const fs::path config_file = config_folder / "freshclam.conf";
  // Run as root (sudo brivantor update), the set stays its owner's: the updater writes as them.
  const std::optional<std::string> owner = platform::running_as_superuser()
                                               ? platform::owner_name_of(where.database_folder)
                                               : std::nullopt;
  if (auto written = write_configuration(config_file, where.database_folder, owner); !written) {
    return Report::failure(written.error());
  }

  const auto updater = find_updater(setup.program_folder, setup.search_path);
  if (!updater) {
    return Report::failure("freshclam introuvable: " + setup.program_folder + "/" +
                           std::string(kUpdaterName));
  }
  // The updater gets its argument vector directly (no shell); unless a person watches, its
  // output is read and dropped so that an offline run leaves no trace on the console.
  platform::ChildRun run{*updater, {"--config-file", config_file.string()}, config_folder.string()};
  if (setup.show_progress) run.args.push_back("--show-progress");
  run.on_output = setup.on_output;
  const auto outcome = platform::run_child(run);
  if (!outcome) return Report::failure("Erreur exécution freshclam: " + outcome.error());
  if (outcome->exit_code != 0) return UpdateReport{UpdateOutcome::NotUpdated, outcome->exit_code};

  auto lock = lock_for_writing(state);
  if (!lock) return Report::failure(lock.error());
  unload_engine(state);
  if (auto loaded = load_chosen_folder(state, where); !loaded) {
    return Report::failure(loaded.error());
  }
  return UpdateReport{UpdateOutcome::Updated, 0, true};
}

void run_background_signature_task(EngineState& state) {
  const UpdateSetup setup = default_update_setup();
  (void)initialize_engine(state, setup.locations);
  for (;;) {
    const auto report = run_update_job(state, setup);
    if (report && report->reloaded) (void)rescan_after_update(state);
    std::this_thread::sleep_for(kUpdateInterval);
  }
}

}  // namespace brivantor
