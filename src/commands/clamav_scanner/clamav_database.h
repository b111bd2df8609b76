#pragma once

// Where the signatures live: the system's folder when it holds a complete set at least as new as
// the user's, else the user's own database folder in the local application data, seeded from the
// packaged database beside the program while it is empty.

#include <cstdint>
#include <optional>
#include <string>

#include "commands/clamav_scanner/signature_set.h"
#include "core/expected.h"

namespace brivantor {

class EngineState;

struct DatabaseLocations {
  std::string database_folder;  // the user's signatures, the only ones the program updates
  std::string packaged_folder;  // the signatures shipped with the program
  // The system updater's folder, used in place when its set wins (empty: never looked at).
  std::string system_folder = {};
};

// The folder of the running program, "." when it cannot be found.
std::string program_folder_or_current();

// Local application data, then Brivantor/clamav/database (the program folder stands in for the
// local application data when that cannot be found).
std::string default_database_folder();

// clamav/database beside the program, else share/brivantor/clamav/database of its install prefix.
// Never the system's folder: its set is used in place, never copied.
std::string packaged_database_folder();

DatabaseLocations default_database_locations();

// The folder the engine loads now: the system's or the user's.
SignatureChoice choose_signature_folder(const DatabaseLocations& where);

// Creates the database folder and seeds it from the packaged database while it is empty.
// Fails with the error text of the first failing step.
Status prepare_database_folder(const DatabaseLocations& where);

// Loads the engine from the chosen folder unless it is ready already, after preparing the user's
// folder when that is the one chosen, and records the choice. The caller holds the lock for
// writing.
Status load_chosen_folder(EngineState& state, const DatabaseLocations& where);

// Takes the engine's lock for writing, chooses the folder and loads the engine unless it is ready
// already (a second call only prepares the user's folder). The value is the signature count.
Expected<std::uint32_t> initialize_engine(EngineState& state, const DatabaseLocations& where);

}  // namespace brivantor
