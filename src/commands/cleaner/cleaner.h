#pragma once

// The cleaning scan of the four categories and the four category cleaners.

#include <cstdint>
#include <string>

#include "commands/cleaner/cleanable_records.h"
#include "commands/cleaner/cleaner_rules.h"
#include "core/answer.h"
#include "core/events.h"
#include "core/json.h"

namespace brivantor {

struct CleanResult {
  std::string id;
  std::string operation;
  std::uint32_t files_deleted = 0;
  std::uint64_t space_freed = 0;
  std::string timestamp;
  std::string status;
};

Json to_json(const CleanResult& result);

// CleanScanResults of every category, held compactly until written out.
struct CleaningScan {
  std::uint32_t total_files = 0;
  std::uint64_t total_space = 0;
  Json categories = Json::array();
  cleaning::CleanableRecords files;

  void write_json(const TextSink& sink) const;
  Json to_json() const;
};

// Scans every category, with "clean-scan-progress" events to `window`.
CleaningScan scan_cleanable(EventSink& window);
Json scan_for_cleaning(EventSink& window);
// The scan as a command's answer: its JSON text written straight from the compact records.
Answer to_answer(CleaningScan scan);
Answer scan_for_cleaning_answer(EventSink& window);

// The rows the front ends read: key, groups, text keys, in scan order.
Json cleaning_categories();

// Cleans every folder of the category's row, leaving files held open.
CleanResult clean_category(const cleaning::Category& category);

CleanResult clean_temp_files();
CleanResult clean_browser_cache();
CleanResult clean_log_files();
CleanResult clean_app_cache();

}  // namespace brivantor
