#pragma once

// The quarantine: files set aside in inert form instead of deleted, listed, restored or deleted
// for good.

#include <optional>
#include <string>
#include <vector>

#include "core/answer.h"
#include "core/json.h"
#include "platform/file_version.h"

namespace brivantor {

// `reasons`, when given, holds one text per path (the detection's name); `scanned`, one version
// per path (or none for a path to take as it is): a path whose file is no longer the one
// scanned fails with "moved_away": true (code "not_found") and is left alone.
Answer quarantine_files(const std::vector<std::string>& paths,
                        const std::optional<std::vector<std::string>>& reasons,
                        const std::vector<std::optional<platform::FileVersion>>& scanned = {});

// A scan record's "scanned" object read back; nothing when it is missing or malformed.
std::optional<platform::FileVersion> scanned_version_of(const Json& scanned);
Answer list_quarantine();
Answer restore_quarantined(const std::string& id, const std::optional<std::string>& target_path);
Answer delete_quarantined(const std::vector<std::string>& ids);

}  // namespace brivantor
