#pragma once

// Where the signatures live: the live database folder in the local application data, seeded
// from the packaged database beside the program while it is empty.

#include <cstdint>
#include <optional>
#include <string>

#include "core/expected.h"

namespace brivantor {

class EngineState;

struct DatabaseLocations {
  std::string database_folder;  // the live signatures
  std::string packaged_folder;  // the signatures shipped with the program
};

// The folder of the running program, "." when it cannot be found.
std::string program_folder_or_current();

// Local application data, then Brivantor/clamav/database (the program folder stands in for the
// local application data when that cannot be found).
std::string default_database_folder();

// clamav/database beside the program, else share/brivantor/clamav/database of its install prefix;
// when the program ships neither, the system's ClamAV database folder if it holds signatures.
std::string packaged_database_folder();

DatabaseLocations default_database_locations();

// True for the file names of ClamAV signature databases (signed and custom).
bool is_signature_file_name(const std::string& name);

// Creates the database folder and seeds it from the packaged database while it is empty.
// Fails with the error text of the first failing step.
Status prepare_database_folder(const DatabaseLocations& where);

// Takes the engine's lock for writing, prepares the database folder and loads the engine unless
// it is ready already (a second call only prepares the folder). The value is the signature count.
Expected<std::uint32_t> initialize_engine(EngineState& state, const DatabaseLocations& where);

}  // namespace brivantor
