#pragma once

// Reading the history back: the rotated file, then the current one, a record a line. A line
// that does not parse (the last one, cut short by a crash) is skipped.

#include <cstddef>
#include <string_view>
#include <vector>

#include "commands/history/history_log.h"

namespace brivantor {

// The records of `text`, in the order they were written.
std::vector<HistoryRecord> history_records_in(std::string_view text);

// Every record kept, oldest first.
std::vector<HistoryRecord> read_history();

struct HistoryPage {
  std::size_t total = 0;               // records of the chosen kind
  std::vector<HistoryRecord> records;  // newest first
};

// `count` records from `offset`, newest first; `kind` empty: every kind.
HistoryPage history_page(const std::vector<HistoryRecord>& oldest_first, std::size_t offset,
                         std::size_t count, std::string_view kind);

// Removes the current and the rotated file.
Status clear_history();

}  // namespace brivantor
