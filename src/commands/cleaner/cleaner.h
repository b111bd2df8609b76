#pragma once

// The cleaning scan of the four categories, the category cleaners and the cleaners the
// definitions describe (docs/cleaners.md). In the Windows layout (TEMP, APPDATA and LOCALAPPDATA
// name the folders) the four categories keep their folder lists and name rules; elsewhere each
// category is the rows of the definitions in it, with the generic cleaners of that category.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/cleaner/cleanable_records.h"
#include "commands/cleaner/cleaner_engine.h"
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
  // Each file once, however many rows or categories cover it.
  std::uint32_t unique_files = 0;
  std::uint64_t unique_bytes = 0;
  Json cleaners = Json::array();
  Json notes = Json::array();

  void write_json(const TextSink& sink) const;
  Json to_json() const;
};

// Scans every category, with "clean-scan-progress" events to `window`.
CleaningScan scan_cleanable(EventSink& window);
// The same over what `machine` holds; `windows_layout` chooses the categories' rules.
CleaningScan scan_cleanable(const cleaning::Machine& machine, bool windows_layout,
                            EventSink& window);
Json scan_for_cleaning(EventSink& window);
// The scan as a command's answer: its JSON text written straight from the compact records.
Answer to_answer(CleaningScan scan);
Answer scan_for_cleaning_answer(EventSink& window);

// The rows the front ends read: key, groups, text keys, in scan order.
Json cleaning_categories();

// Cleans the category: the folders of its row in the Windows layout, else the rows of the
// definitions in it and its generic cleaner. Files held open stay.
CleanResult clean_category(const cleaning::Category& category);
CleanResult clean_category(const cleaning::Machine& machine, const cleaning::Category& category);

CleanResult clean_temp_files();
CleanResult clean_browser_cache();
CleanResult clean_log_files();
CleanResult clean_app_cache();

// list_cleaners_cmd's answer.
Json list_cleaners(const cleaning::Machine& machine);
Json list_cleaners();

// One cleaner's part of a clean.
struct CleanerOutcome {
  std::string id;
  std::uint32_t files_deleted = 0;
  std::uint64_t space_freed = 0;
  std::string skipped;  // "", "running" or "needs_root"
};

struct CleanersResult {
  CleanResult clean;
  std::vector<CleanerOutcome> cleaners;
  std::vector<cleaning::Note> notes;
};
Json to_json(const CleanersResult& result);

// Cleans the named definitions (an id) and rows ("<id>.<row>"), each file once; an unknown name
// is refused before anything is deleted.
Answer clean_cleaners(const cleaning::Machine& machine, const std::vector<std::string>& ids);
Answer clean_cleaners(const std::vector<std::string>& ids);

// Every name a cleaning takes: the category keys, then each definition's id and rows.
std::vector<std::string> cleaning_names();

}  // namespace brivantor
