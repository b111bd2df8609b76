#pragma once

// The quarantine: files set aside in inert form instead of deleted, listed, restored or deleted
// for good.

#include <optional>
#include <string>
#include <vector>

#include "core/answer.h"

namespace brivantor {

// `reasons`, when given, holds one text per path (the detection's name).
Answer quarantine_files(const std::vector<std::string>& paths,
                        const std::optional<std::vector<std::string>>& reasons);
Answer list_quarantine();
Answer restore_quarantined(const std::string& id, const std::optional<std::string>& target_path);
Answer delete_quarantined(const std::vector<std::string>& ids);

}  // namespace brivantor
