#include "commands/clamav_scanner/clamav_database.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "commands/clamav_scanner/clamav_engine.h"
#include "core/install_layout.h"
#include "platform/folders.h"
#include "platform/processes.h"

namespace fs = std::filesystem;

namespace brivantor {
namespace {

bool folder_is_empty_or_unlistable(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  return ec || it == fs::directory_iterator();
}

}  // namespace

std::string program_folder_or_current() { return platform::program_folder().value_or("."); }

std::string default_database_folder() {
  const std::string base = platform::local_app_data_folder().value_or(program_folder_or_current());
  return base + "/Brivantor/clamav/database";
}

std::string packaged_database_folder() {
  const auto candidates = packaged_database_candidates(program_folder_or_current());
  for (const std::string& candidate : candidates) {
    std::error_code ec;
    if (fs::is_directory(candidate, ec)) return candidate;
  }
  return candidates.front();
}

DatabaseLocations default_database_locations() {
  return {default_database_folder(), packaged_database_folder(), system_signature_folder()};
}

SignatureChoice choose_signature_folder(const DatabaseLocations& where) {
  if (where.system_folder.empty()) {
    return {SignatureOrigin::User, read_signature_set(where.database_folder)};
  }
  return choose_signature_folder(where.system_folder, where.database_folder);
}

Status prepare_database_folder(const DatabaseLocations& where) {
  const std::string_view create_failure = "Impossible de créer le dossier base signatures: ";
  if (auto nul = nul_character_description(where.database_folder)) {
    return Status::failure(ErrorCode::SignaturesFailed, std::string(create_failure) + *nul, {*nul});
  }
  std::error_code ec;
  fs::create_directories(where.database_folder, ec);
  if (ec) {
    return Status::failure(ErrorCode::SignaturesFailed, std::string(create_failure) + ec.message(),
                           {ec.message()});
  }
  if (!folder_is_empty_or_unlistable(where.database_folder)) return {};

  if (!fs::exists(where.packaged_folder, ec)) {
    return Status::failure("Base ClamAV packagée introuvable (clamav/database)");
  }
  fs::directory_iterator it(where.packaged_folder, ec);
  if (ec) {
    return Status::failure(ErrorCode::SignaturesFailed,
                           "Erreur lecture base packagée: " + ec.message(), {ec.message()});
  }
  for (const fs::directory_iterator end; it != end;) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return Status::failure("Erreur lecture entrée base packagée: " + ec.message());
    if (fs::is_regular_file(status)) {
      // A file that cannot be copied is left out; the others may still make a usable database.
      std::error_code copy_failure;
      fs::copy_file(it->path(), fs::path(where.database_folder) / it->path().filename(),
                    fs::copy_options::overwrite_existing, copy_failure);
    }
    it.increment(ec);
    if (ec) return Status::failure("Erreur lecture entrée base packagée: " + ec.message());
  }
  return {};
}

Status load_chosen_folder(EngineState& state, const DatabaseLocations& where) {
  SignatureChoice choice = choose_signature_folder(where);
  if (choice.origin == SignatureOrigin::User) {
    if (auto prepared = prepare_database_folder(where); !prepared) return prepared;
    if (state.ready) return {};
    choice.set = read_signature_set(where.database_folder);  // as seeded
  }
  if (state.ready) return {};
  if (auto loaded = load_engine(state, choice.set.folder); !loaded) return loaded;
  state.in_use = std::move(choice);
  return {};
}

Expected<std::uint32_t> initialize_engine(EngineState& state, const DatabaseLocations& where) {
  auto lock = lock_for_writing(state);
  if (!lock) return Expected<std::uint32_t>::failure(lock.error());
  if (auto loaded = load_chosen_folder(state, where); !loaded) {
    return Expected<std::uint32_t>::failure(loaded.error_code(), loaded.error(),
                                            loaded.error_details());
  }
  return state.signatures_loaded;
}

}  // namespace brivantor
