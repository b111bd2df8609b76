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

// clang-format off
constexpr std::string_view kSignatureExtensions[] = {
#include "commands/clamav_scanner/signature_types.inc"
};
// clang-format on

bool folder_holds_signatures(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_signature_file_name(it->path().filename().string())) return true;
  }
  return false;
}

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
  if (const std::string system = platform::system_signature_folder();
      folder_holds_signatures(system)) {
    return system;
  }
  return candidates.front();
}

DatabaseLocations default_database_locations() {
  return {default_database_folder(), packaged_database_folder()};
}

bool is_signature_file_name(const std::string& name) {
  for (const auto extension : kSignatureExtensions) {
    if (name.size() > extension.size() && name.ends_with(extension)) return true;
  }
  return false;
}

Status prepare_database_folder(const DatabaseLocations& where) {
  const std::string_view create_failure = "Impossible de créer le dossier base signatures: ";
  if (auto nul = nul_character_description(where.database_folder)) {
    return Status::failure(std::string(create_failure) + *nul);
  }
  std::error_code ec;
  fs::create_directories(where.database_folder, ec);
  if (ec) return Status::failure(std::string(create_failure) + ec.message());
  if (!folder_is_empty_or_unlistable(where.database_folder)) return {};

  if (!fs::exists(where.packaged_folder, ec)) {
    return Status::failure("Base ClamAV packagée introuvable (clamav/database)");
  }
  fs::directory_iterator it(where.packaged_folder, ec);
  if (ec) return Status::failure("Erreur lecture base packagée: " + ec.message());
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

Expected<std::uint32_t> initialize_engine(EngineState& state, const DatabaseLocations& where) {
  auto lock = lock_for_writing(state);
  if (!lock) return Expected<std::uint32_t>::failure(lock.error());
  if (auto prepared = prepare_database_folder(where); !prepared) {
    return Expected<std::uint32_t>::failure(prepared.error());
  }
  if (auto loaded = load_engine(state, where.database_folder); !loaded) {
    return Expected<std::uint32_t>::failure(loaded.error());
  }
  return state.signatures_loaded;
}

}  // namespace brivantor
