#include "commands/cleaner/cleaner.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "commands/cleaner/cleaner_folders.h"
#include "commands/cleaner/cleaner_rules.h"
#include "commands/cleaner/cleaner_walk.h"
#include "commands/keep/keep_list.h"
#include "core/console.h"
#include "core/event_names.h"
#include "platform/files.h"
#include "platform/uuid.h"

namespace brivantor {
namespace {

bool exists(const std::string& path) { return platform::entry_metadata(path).has_value(); }

std::string now_rfc3339() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
  return rfc3339_utc(seconds.count(), static_cast<std::uint32_t>(nanos.count()));
}

CleanResult finished(std::string operation, const cleaning::CleanTally& tally) {
  return CleanResult{platform::random_uuid(), std::move(operation), tally.files, tally.bytes,
                     now_rfc3339(),           "completed"};
}

std::string counts_text(const cleaning::CleanTally& tally) {
  return std::to_string(tally.files) + " files, " + std::to_string(tally.bytes) + " bytes freed";
}

void clean_folders(const std::vector<std::string>& folders, const cleaning::CleanOptions& options,
                   const platform::OpenFiles& in_use, cleaning::CleanTally& tally,
                   bool announce_missing, bool announce) {
  for (const std::string& folder : folders) {
    const bool present = exists(folder);
    if (announce && (present || announce_missing))
      console::info("  Cleaning: " + utf8_lossy(folder));
    if (present) cleaning::clean_directory(folder, options, in_use, tally);
  }
}

}  // namespace

Json to_json(const CleanResult& result) {
  return Json{{"id", result.id},
              {"operation", result.operation},
              {"files_deleted", result.files_deleted},
              {"space_freed", result.space_freed},
              {"timestamp", result.timestamp},
              {"status", result.status}};
}

void CleaningScan::write_json(const TextSink& sink) const {
  JsonOut out(sink);
  out.raw("{\"total_files\":").number(std::uint64_t{total_files});
  out.raw(",\"total_space\":").number(total_space);
  out.raw(",\"categories\":").raw(json_text(categories)).raw(",\"files\":");
  files.write_json(out);
  out.raw("}");
}

Json CleaningScan::to_json() const {
  return Json{{"total_files", total_files},
              {"total_space", total_space},
              {"categories", categories},
              {"files", files.to_json()}};
}

CleaningScan scan_cleanable(EventSink& window) {
  CleaningScan scan;
  const auto keep = keep_rules();
  std::uint32_t kept = 0;
  std::uint32_t unreadable = 0;
  for (const cleaning::Category& category : cleaning::kCategories) {
    emit(window, events::kCleanScanProgress,
         Json{{"category", category.key}, {"status", "scanning"}});
    cleaning::ScanTally tally{.records = &scan.files};
    for (const std::string& folder : category.folders()) {
      if (exists(folder))
        cleaning::scan_directory(folder, category.selection, category.key, tally, keep);
    }
    kept += tally.kept;
    unreadable += tally.unreadable;
    scan.categories.push_back(Json{{"category", category.key},
                                   {"files_count", tally.files},
                                   {"space_to_free", tally.bytes},
                                   {"description", category.description},
                                   {"icon", category.icon}});
    emit(window, events::kCleanScanProgress,
         Json{{"category", category.key},
              {"status", "done"},
              {"files", tally.files},
              {"space", tally.bytes}});
    scan.total_files += tally.files;
    scan.total_space += tally.bytes;
  }
  console::info("📊 Scan complete: " + std::to_string(scan.total_files) + " files, " +
                std::to_string(scan.total_space) + " bytes to free");
  if (kept > 0) console::info("🔒 Kept aside: " + std::to_string(kept) + " kept entries");
  if (unreadable > 0) console::info(std::to_string(unreadable) + " folders could not be read");
  return scan;
}

Json scan_for_cleaning(EventSink& window) { return scan_cleanable(window).to_json(); }

Answer to_answer(CleaningScan scan) {
  auto shared = std::make_shared<const CleaningScan>(std::move(scan));
  return Answer::ok_text([shared](const TextSink& sink) { shared->write_json(sink); });
}

Answer scan_for_cleaning_answer(EventSink& window) { return to_answer(scan_cleanable(window)); }

Json cleaning_categories() {
  Json rows = Json::array();
  for (const cleaning::Category& category : cleaning::kCategories) {
    Json groups = Json::array();
    for (const std::string_view group : category.groups)
      if (!group.empty()) groups.push_back(group);
    rows.push_back(Json{{"category", category.key},
                        {"groups", std::move(groups)},
                        {"title_key", category.title_key},
                        {"description_key", category.description_key}});
  }
  return rows;
}

CleanResult clean_category(const cleaning::Category& category) {
  cleaning::CleanTally tally;
  const auto folders = category.folders();
  const auto in_use = platform::open_files();
  console::info(std::string(category.lines.start) + std::to_string(folders.size()) +
                std::string(category.lines.start_end));
  const cleaning::CleanOptions options{category.selection, category.remove_emptied_folders,
                                       keep_rules()};
  clean_folders(folders, options, in_use, tally, category.announce_missing, true);
  if (category.extra_pass != nullptr) {
    clean_folders(category.extra_pass(), options, in_use, tally, false, false);
  }
  if (!category.lines.done.empty())
    console::info(std::string(category.lines.done) + counts_text(tally));
  return finished(std::string(category.operation), tally);
}

CleanResult clean_temp_files() { return clean_category(cleaning::category_row("temp")); }
CleanResult clean_browser_cache() { return clean_category(cleaning::category_row("browser")); }
CleanResult clean_log_files() { return clean_category(cleaning::category_row("logs")); }
CleanResult clean_app_cache() { return clean_category(cleaning::category_row("cache")); }

}  // namespace brivantor
