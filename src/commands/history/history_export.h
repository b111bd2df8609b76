#pragma once

// The history as a file to keep or open elsewhere: CSV that spreadsheets read, or JSON.

#include <string>
#include <vector>

#include "commands/history/history_log.h"

namespace brivantor {

// One header row, then one row per record. Every text field is quoted (commas, quotes and line
// breaks in paths survive), and a field that a spreadsheet would run as a formula is opened with
// an apostrophe, so a file named "=cmd|..." stays text.
std::string history_csv(const std::vector<HistoryRecord>& records);

// A JSON array of the records.
std::string history_json(const std::vector<HistoryRecord>& records);

// One CSV field, quoted.
std::string csv_field(std::string_view text);

}  // namespace brivantor
