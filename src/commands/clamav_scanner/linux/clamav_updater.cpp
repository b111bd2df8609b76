#include "commands/clamav_scanner/clamav_updater.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/processes.h"

namespace fs = std::filesystem;

namespace brivantor {
namespace {

constexpr std::string_view kUpdaterName = "freshclam";

Status write_configuration(const fs::path& file, const std::string& database_folder) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << updater_configuration(database_folder);
  out.close();
  if (!out) {
    return Status::failure("Impossible d'écrire freshclam.conf: " +
                           std::string(std::strerror(errno)));
  }
  return {};
}

}  // namespace

std::string updater_configuration(const std::string& database_folder) {
  return "DatabaseDirectory " + database_folder + "\nDatabaseMirror " +
         std::string(kSignatureMirror) + "\n";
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

Expected<bool> run_update_job(EngineState& state, const UpdateSetup& setup) {
  const auto& where = setup.locations;
  if (auto prepared = prepare_database_folder(where); !prepared) {
    return Expected<bool>::failure(prepared.error());
  }

  const fs::path database_folder(where.database_folder);
  const fs::path config_folder = database_folder.parent_path();
  if (config_folder.empty()) return Expected<bool>::failure("Chemin base invalide");
  const fs::path config_file = config_folder / "freshclam.conf";
  if (auto written = write_configuration(config_file, where.database_folder); !written) {
    return Expected<bool>::failure(written.error());
  }

  const auto updater = find_updater(setup.program_folder, setup.search_path);
  if (!updater) {
    return Expected<bool>::failure("freshclam introuvable: " + setup.program_folder + "/" +
                                   std::string(kUpdaterName));
  }
  // The updater gets its argument vector directly (no shell); its output is read and dropped so
  // that an offline run leaves no trace on the console.
  const auto outcome = platform::run_child(
      {*updater, {"--config-file", config_file.string()}, config_folder.string()});
  if (!outcome) return Expected<bool>::failure("Erreur exécution freshclam: " + outcome.error());
  if (outcome->exit_code != 0) return false;

  auto lock = lock_for_writing(state);
  if (!lock) return Expected<bool>::failure(lock.error());
  unload_engine(state);
  if (auto loaded = load_engine(state, where.database_folder); !loaded) {
    return Expected<bool>::failure(loaded.error());
  }
  return true;
}

void run_background_signature_task(EngineState& state) {
  const UpdateSetup setup = default_update_setup();
  (void)initialize_engine(state, setup.locations);
  for (;;) {
    (void)run_update_job(state, setup);
    std::this_thread::sleep_for(kUpdateInterval);
  }
}

}  // namespace brivantor
