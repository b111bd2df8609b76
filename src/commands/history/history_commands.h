#pragma once

// The history's commands: what the History screen and `brivantor history` read.

#include <cstdint>
#include <optional>
#include <string>

#include "core/answer.h"

namespace brivantor {

inline constexpr std::uint32_t kDefaultHistoryPage = 100;

// {"total": N, "records": [...]}: `count` records (100 when absent) from `offset`, newest first,
// of one kind when `kind` is given.
Answer get_history(std::optional<std::uint32_t> offset, std::optional<std::uint32_t> count,
                   const std::optional<std::string>& kind);
Answer clear_history_answer();
// Writes every record, oldest first, as "csv" or "json" to a new file at `path` (never over an
// existing one); answers {"path": ..., "records": N}.
Answer export_history(const std::string& format, const std::string& path);

}  // namespace brivantor
