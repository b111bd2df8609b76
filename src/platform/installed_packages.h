#pragma once

// Which installed package a file belongs to, told by the system's package database. A detection
// in a packaged file is far more likely a false alarm than a threat, and is never set aside
// unattended.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace brivantor::platform {

struct PackagedQuery {
  std::string path;
  FileIdentity identity;  // of the file as it was scanned
};

// One answer per query, in their order: the owning package's name, or nothing. A file matches a
// package's listed path only when that path leads to the very same file (same identity), so a
// name spelt like a packaged one elsewhere never passes, and a packaged file reached through
// another spelling (/bin for /usr/bin) does.
std::vector<std::optional<std::string>> owning_packages(const std::vector<PackagedQuery>& queries);

}  // namespace brivantor::platform
