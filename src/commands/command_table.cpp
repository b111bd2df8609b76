#include "commands/command_table.h"

#include <stdexcept>

#include "commands/allowed/allowed_commands.h"
#include "commands/analyzer/analyzer.h"
#include "commands/clamav_scanner/clamav_scanner.h"
#include "commands/cleaner/cleaner.h"
#include "commands/disk_analysis/disk_analysis.h"
#include "commands/disk_map/disk_map.h"
#include "commands/duplicates/duplicates.h"
#include "commands/guard/guard.h"
#include "commands/history/call_records.h"
#include "commands/history/history_commands.h"
#include "commands/history/history_recorder.h"
#include "commands/junk_detector/junk_detector.h"
#include "commands/keep/keep_commands.h"
#include "commands/malware_detector/malware_detector.h"
#include "commands/optimizer/optimizer.h"
#include "commands/quarantine/quarantine.h"
#include "commands/schedule/schedule.h"
#include "commands/system_jobs/system_jobs.h"
#include "commands/virus_scanner/virus_scanner.h"

namespace brivantor {
namespace {

// The versions scanned, one per path, as quarantine_files_cmd's "scanned" gives them.
std::vector<std::optional<platform::FileVersion>> scanned_versions(const Args& args) {
  std::vector<std::optional<platform::FileVersion>> versions;
  try {
    for (const Json& row : args.records("scanned")) versions.push_back(scanned_version_of(row));
  } catch (const std::out_of_range&) {
    // Not given: every path is taken as it is.
  }
  return versions;
}

// clean_category_cmd; the older per-category commands are the same row with their category fixed.
Command cleaning_row(std::string name, std::string_view fixed_category = {}) {
  std::vector<ArgSpec> args;
  if (fixed_category.empty())
    args.push_back({"category", ArgType::Text, true, cleaning::category_keys()});
  return recorded(
      std::move(name), std::move(args), HistoryKind::Clean,
      [fixed_category](const Args& args, EventSink&) {
        return clean_category(cleaning::category_row(
            fixed_category.empty() ? std::string_view(args.text("category")) : fixed_category));
      },
      record_clean);
}

}  // namespace

std::vector<Command> command_table(std::string who) {
  return with_history(
      std::vector<Command>{
          {"analyze_disk_cmd", {}, [](const Args&, EventSink&) { return analyze_disk(); }},
          {"find_large_files_cmd",
           {{"limit", ArgType::U32}, {"depth", ArgType::U32, false}},
           [](const Args& args, EventSink&) {
             return find_large_files(args.u32("limit"), nullptr,
                                     large_file_depth(args.optional_u32("depth")));
           }},
          {"find_large_files_with_progress_cmd",
           {{"limit", ArgType::U32}, {"depth", ArgType::U32, false}},
           [](const Args& args, EventSink& window) {
             return find_large_files(args.u32("limit"), &window,
                                     large_file_depth(args.optional_u32("depth")));
           }},
          recorded(
              "delete_files_cmd", {{"paths", ArgType::PathList}}, HistoryKind::Delete,
              [](const Args& args, EventSink&) { return delete_files(args.texts("paths")); },
              record_deletion),
          {"get_home_dir_cmd", {}, [](const Args&, EventSink&) { return get_home_dir(); }},
          recorded(
              "scan_for_malware_cmd", {{"rootPath", ArgType::Path}, {"limit", ArgType::U32}},
              HistoryKind::Scan,
              [](const Args& args, EventSink&) {
                NoEvents quiet;
                return scan_for_malware(args.text("rootPath"), args.u32("limit"), kQuietMalwareScan,
                                        quiet);
              },
              record_malware_findings),
          recorded(
              "scan_for_malware_with_progress_cmd",
              {{"rootPath", ArgType::Path}, {"limit", ArgType::U32}}, HistoryKind::Scan,
              [](const Args& args, EventSink& window) {
                return scan_for_malware(args.text("rootPath"), args.u32("limit"),
                                        kMalwareScanWithProgress, window);
              },
              record_malware_findings),
          {"scan_autostart_entries_cmd",
           {},
           [](const Args&, EventSink&) {
             return Answer::ok(to_json(scan_autostart_entries(startup_folders())));
           }},
          {"analyze_disk_advanced_cmd",
           {{"rootPath", ArgType::Path}},
           [](const Args& args, EventSink& window) {
             return analyze_disk_advanced(args.text("rootPath"), window);
           }},
          recorded(
              "scan_for_junk_cmd", {{"rootPath", ArgType::Path}}, HistoryKind::Scan,
              [](const Args& args, EventSink& window) {
                const std::string root = args.text("rootPath");
                return scan_for_junk(junk_places(root, trash_files_folder()), window);
              },
              record_junk),
          recorded(
              "scan_for_cleaning_cmd", {}, HistoryKind::Scan,
              [](const Args&, EventSink& window) { return scan_cleanable(window); },
              record_cleaning_scan),
          {"list_cleaning_categories_cmd",
           {},
           [](const Args&, EventSink&) { return Answer::ok(cleaning_categories()); },
           true},
          // The cleaner definitions (docs/cleaners.md): what each one takes, found and running.
          {"list_cleaners_cmd",
           {},
           [](const Args&, EventSink&) { return Answer::ok(list_cleaners()); },
           true},
          recorded(
              "clean_cleaners_cmd", {{"ids", ArgType::TextList}}, HistoryKind::Clean,
              [](const Args& args, EventSink&) { return clean_cleaners(args.texts("ids")); },
              record_cleaners),
          // The system's own areas: measured without privilege, cleaned by the polkit helper.
          {"list_system_jobs_cmd",
           {},
           [](const Args&, EventSink&) { return system_jobs::list_system_jobs(); }},
          recorded(
              "clean_system_job_cmd", {{"job", ArgType::Text}}, HistoryKind::Clean,
              [](const Args& args, EventSink&) {
                return system_jobs::run_system_job(args.text("job"));
              },
              system_jobs::record_system_job),
          // Any category of the cleaning table by its key; front ends read the keys from here.
          cleaning_row("clean_category_cmd"),
          cleaning_row("clean_temp_files_cmd", "temp"),
          cleaning_row("clean_browser_cache_cmd", "browser"),
          cleaning_row("clean_log_files_cmd", "logs"),
          cleaning_row("clean_app_cache_cmd", "cache"),
          {"get_startup_programs_cmd",
           {},
           [](const Args&, EventSink&) {
             return get_startup_programs(platform::autostart_folders());
           }},
          {"get_memory_hogs_cmd", {}, [](const Args&, EventSink&) { return get_memory_hogs(); }},
          {"kill_process_cmd",
           {{"pid", ArgType::U32}},
           [](const Args& args, EventSink&) { return kill_process(args.u32("pid")); }},
          {"disable_startup_program_cmd",
           {{"name", ArgType::Text}},
           [](const Args& args, EventSink&) {
             return disable_startup_program(platform::autostart_folders(), args.text("name"));
           }},
          {"enable_startup_program_cmd",
           {{"name", ArgType::Text}},
           [](const Args& args, EventSink&) {
             return enable_startup_program(platform::autostart_folders(), args.text("name"));
           }},
          {"get_system_performance_cmd",
           {},
           [](const Args&, EventSink&) { return get_system_performance(); }},
          {"scan_file_with_cloudmersive_cmd",
           {{"filePath", ArgType::Path}},
           [](const Args& args, EventSink&) {
             return scan_file_with_cloudmersive(args.text("filePath"));
           }},
          {"initialize_clamav_cmd",
           {{"databasePath", ArgType::Path, false}},
           [](const Args& args, EventSink&) {
             return initialize_clamav(process_engine_state(), args.optional_text("databasePath"),
                                      packaged_database_folder());
           }},
          recorded(
              "clamav_scan_file_cmd", {{"path", ArgType::Path}}, HistoryKind::Scan,
              [](const Args& args, EventSink&) {
                return clamav_scan_file(process_engine_state(), args.text("path"));
              },
              record_signature_file),
          recorded(
              "clamav_scan_directory_cmd",
              {{"rootPath", ArgType::Path},
               {"recursive", ArgType::Boolean},
               {"maxFiles", ArgType::U32},
               {"smartScan", ArgType::Boolean, false},
               {"allLevels", ArgType::Boolean, false}},
              HistoryKind::Scan,
              [](const Args& args, EventSink& window) {
                const SelectionRequest request{args.text("rootPath"), args.boolean("recursive"),
                                               args.u32("maxFiles"),
                                               args.optional_boolean("smartScan").value_or(false),
                                               args.optional_boolean("allLevels").value_or(false)};
                return watch_folder_scan(window, [&request](EventSink& watched) {
                  return clamav_scan_directory(process_engine_state(), process_cancel_flag(),
                                               request, watched);
                });
              },
              record_signature_folder),
          recorded(
              "quarantine_files_cmd",
              {{"paths", ArgType::PathList},
               {"reasons", ArgType::TextList, false},
               {"scanned", ArgType::RecordList, false}},
              HistoryKind::Quarantine,
              [](const Args& args, EventSink&) {
                return quarantine_files(args.texts("paths"), args.optional_texts("reasons"),
                                        scanned_versions(args));
              },
              record_quarantine_moves),
          {"list_quarantine_cmd", {}, [](const Args&, EventSink&) { return list_quarantine(); }},
          recorded(
              "restore_quarantined_cmd",
              {{"id", ArgType::Text},
               {"targetPath", ArgType::Path, false},
               {"allow", ArgType::Boolean, false}},
              HistoryKind::Restore,
              [](const Args& args, EventSink&) {
                if (args.optional_boolean("allow").value_or(false))
                  return restore_and_allow(args.text("id"), args.optional_text("targetPath"));
                return restore_quarantined(args.text("id"), args.optional_text("targetPath"));
              },
              record_restore),
          recorded(
              "delete_quarantined_cmd", {{"ids", ArgType::TextList}}, HistoryKind::Delete,
              [](const Args& args, EventSink&) { return delete_quarantined(args.texts("ids")); },
              record_quarantine_deletion),
          {"get_clamav_info_cmd",
           {},
           [](const Args&, EventSink&) { return get_clamav_info(process_engine_state()); }},
          {"is_clamav_available_cmd",
           {},
           [](const Args&, EventSink&) { return Answer::ok(signature_engine_built()); },
           true},
          {"get_signature_set_cmd",
           {},
           [](const Args&, EventSink&) {
             return get_signature_set(process_engine_state(), default_database_locations());
           }},
          {"update_signatures_cmd",
           {{"showProgress", ArgType::Boolean, false}},
           [](const Args& args, EventSink& window) {
             return update_signatures(process_engine_state(), default_database_locations(), window,
                                      args.optional_boolean("showProgress").value_or(false));
           }},
          {"cancel_clamav_scan_cmd",
           {},
           [](const Args&, EventSink&) { return cancel_clamav_scan(process_cancel_flag()); },
           true},
          {"disk_map_cmd",
           {{"rootPath", ArgType::Path, false},
            {"depth", ArgType::U32, false},
            {"children", ArgType::U32, false}},
           [](const Args& args, EventSink& window) {
             return disk_map(disk_map_request(args), process_map_cancel(), window);
           }},
          {"cancel_disk_map_cmd",
           {},
           [](const Args&, EventSink&) { return cancel_disk_map(process_map_cancel()); },
           true},
          {"export_disk_map_cmd",
           {{"rootPath", ArgType::Path, false}, {"file", ArgType::Path}},
           [](const Args& args, EventSink& window) {
             return export_disk_map(args.optional_text("rootPath").value_or(""), args.text("file"),
                                    process_map_cancel(), window);
           }},
          {"import_disk_map_cmd",
           {{"file", ArgType::Path, false},
            {"content", ArgType::Text, false},
            {"depth", ArgType::U32, false},
            {"children", ArgType::U32, false}},
           [](const Args& args, EventSink&) { return import_disk_map(map_import_request(args)); }},
          {"find_duplicates_cmd",
           {{"roots", ArgType::PathList, false},
            {"references", ArgType::PathList, false},
            {"minSize", ArgType::U32, false},
            {"sameFileSystem", ArgType::Boolean, false}},
           [](const Args& args, EventSink& window) {
             return find_duplicates(duplicates_request(args), process_duplicates_cancel(), window);
           }},
          {"cancel_duplicates_cmd",
           {},
           [](const Args&, EventSink&) { return cancel_duplicates(process_duplicates_cancel()); },
           true},
          recorded(
              "resolve_duplicates_cmd", {{"groups", ArgType::RecordList}}, HistoryKind::Delete,
              [](const Args& args, EventSink&) {
                return resolve_duplicates(args.records("groups"));
              },
              record_duplicate_outcomes),
          recorded(
              "move_to_trash_cmd", {{"paths", ArgType::PathList}}, HistoryKind::Trash,
              [](const Args& args, EventSink&) { return move_to_trash(args.texts("paths")); },
              record_trash),
          {"show_in_file_manager_cmd",
           {{"path", ArgType::Path}},
           [](const Args& args, EventSink&) { return show_in_file_manager(args.text("path")); }},
          {"get_guard_settings_cmd",
           {},
           [](const Args&, EventSink&) { return get_guard_settings(); }},
          {"set_guard_settings_cmd",
           {{"enabled", ArgType::Boolean},
            {"folders", ArgType::PathList, false},
            {"action", ArgType::Text, false, {"quarantine", "notify"}}},
           [](const Args& args, EventSink&) {
             return set_guard_settings(args.boolean("enabled"), args.optional_texts("folders"),
                                       args.optional_text("action"));
           }},
          {"list_schedules_cmd", {}, [](const Args&, EventSink&) { return list_schedules(); }},
          {"add_schedule_cmd",
           {{"work", ArgType::Text, true, {"scan", "clean"}},
            {"targets", ArgType::PathList},
            {"period", ArgType::Text, true, {"daily", "weekly", "monthly", "hours"}},
            {"hours", ArgType::U32, false}},
           [](const Args& args, EventSink&) {
             return add_schedule(
                 {args.text("work") == "scan" ? ScheduledWork::Scan : ScheduledWork::Clean,
                  args.texts("targets"),
                  schedule_period_from_key(args.text("period")).value_or(SchedulePeriod::Daily),
                  args.optional_u32("hours").value_or(0)});
           }},
          {"remove_schedule_cmd",
           {{"name", ArgType::Text}},
           [](const Args& args, EventSink&) { return remove_schedule(args.text("name")); }},
          {"get_keep_list_cmd", {}, [](const Args&, EventSink&) { return get_keep_list(); }},
          {"set_keep_list_cmd",
           {{"entries", ArgType::TextList}},
           [](const Args& args, EventSink&) { return set_keep_list(args.texts("entries")); }},
          {"reset_keep_list_cmd",
           {},
           [](const Args&, EventSink&) { return reset_keep_list_answer(); }},
          {"get_history_cmd",
           {{"offset", ArgType::U32, false},
            {"count", ArgType::U32, false},
            {"kind", ArgType::Text, false, {kHistoryKindKeys.begin(), kHistoryKindKeys.end()}}},
           [](const Args& args, EventSink&) {
             return get_history(args.optional_u32("offset"), args.optional_u32("count"),
                                args.optional_text("kind"));
           }},
          {"get_allowed_cmd", {}, [](const Args&, EventSink&) { return get_allowed(); }},
          recorded(
              "allow_detection_cmd", {{"path", ArgType::Path}, {"name", ArgType::Text, false}},
              HistoryKind::Allow,
              [](const Args& args, EventSink&) {
                return allow_detection(args.text("path"), args.optional_text("name"));
              },
              record_allowance),
          {"remove_allowed_cmd",
           {{"sha256", ArgType::Text}},
           [](const Args& args, EventSink&) { return remove_allowed(args.text("sha256")); }},
          {"clear_history_cmd", {}, [](const Args&, EventSink&) { return clear_history_answer(); }},
          {"export_history_cmd",
           {{"format", ArgType::Text, true, {"csv", "json"}}, {"path", ArgType::Path}},
           [](const Args& args, EventSink&) {
             return export_history(args.text("format"), args.text("path"));
           }},
      },
      std::move(who));
}

}  // namespace brivantor
