#pragma once

#include <optional>
#include <string>

#include "commands/quarantine/quarantine_store.h"
#include "core/expected.h"

namespace brivantor {

// Puts an entry's content back, byte for byte with its mode and modification time, at its
// original path or at `target`; never replaces an existing file. Answers the path restored to.
Expected<std::string> restore_entry(const QuarantineStore& store, const std::string& id,
                                    const std::optional<std::string>& target);

}  // namespace brivantor
