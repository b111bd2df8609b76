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
  if (state.ready) {
    // A second initialisation only prepares the user's folder when that is the one in use.
    if (state.in_use && state.in_use->origin == SignatureOrigin::User) {
      return prepare_database_folder(where);
    }
    return {};
  }
  // What a set's headers claim decides only the order of trying: a set counts once it loads.
  const SignatureChoice preferred = choose_signature_folder(where);
  std::vector<RefusedSet> refused;
  std::vector<Status> failures;  // beside `refused`, with their codes and details
  const auto try_set = [&](SignatureOrigin origin, SignatureSet set) {
    Status loaded = load_engine(state, set.folder);
    if (loaded) {
      state.in_use = SignatureChoice{origin, std::move(set), refused};
    } else {
      refused.push_back({origin, std::move(set), loaded.error()});
      failures.push_back(loaded);
    }
    return loaded;
  };
  if (preferred.origin == SignatureOrigin::System) {
    if (auto loaded = try_set(SignatureOrigin::System, preferred.set)) return loaded;
  }
  const Status prepared = prepare_database_folder(where);
  if (prepared) {
    if (auto loaded = try_set(SignatureOrigin::User, read_signature_set(where.database_folder))) {
      return loaded;
    }
  } else {
    refused.push_back(
        {SignatureOrigin::User, read_signature_set(where.database_folder), prepared.error()});
    failures.push_back(prepared);
  }
  // The packaged set where it lies: less than the others, but more than no engine at all.
  if (!where.packaged_folder.empty() && where.packaged_folder != where.database_folder &&
      !folder_is_empty_or_unlistable(where.packaged_folder)) {
    if (auto loaded =
            try_set(SignatureOrigin::Packaged, read_signature_set(where.packaged_folder))) {
      return loaded;
    }
  }
  // The person is told why their own set, or else the first one tried, did not load.
  for (std::size_t i = 0; i < refused.size(); ++i) {
    if (refused[i].origin == SignatureOrigin::User) return failures[i];
  }
  return failures.front();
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
