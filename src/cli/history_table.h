#pragma once

// `brivantor history` for a person: one row per recorded run, newest first.

#include <string>
#include <vector>

#include "core/history_record.h"

namespace brivantor::cli {

// The table's lines; no line at all for no record (the caller says the history is empty).
std::vector<std::string> history_table(const std::vector<HistoryRecord>& oldest_first);

}  // namespace brivantor::cli
