#include "commands/command_table.h"

#include "commands/analyzer.h"
#include "commands/cleaner.h"
#include "commands/large_files.h"

namespace brivantor {

std::vector<Command> command_table() {
  return {
      {"analyze_disk_cmd", {}, [](const Args&, EventSink&) { return analyze_disk(); }},
      {"find_large_files_cmd",
       {{"limit", ArgType::U32}},
       [](const Args& args, EventSink&) { return find_large_files(args.u32("limit"), nullptr); }},
      {"find_large_files_with_progress_cmd",
       {{"limit", ArgType::U32}},
       [](const Args& args, EventSink& window) {
         return find_large_files(args.u32("limit"), &window);
       }},
      {"delete_files_cmd",
       {{"paths", ArgType::TextList}},
       [](const Args& args, EventSink&) {
         return Answer::ok(to_json(delete_files(args.texts("paths"))));
       }},
      {"get_home_dir_cmd", {}, [](const Args&, EventSink&) { return get_home_dir(); }},
      {"scan_for_cleaning_cmd",
       {},
       [](const Args&, EventSink& window) { return Answer::ok(scan_for_cleaning(window)); }},
      {"clean_temp_files_cmd",
       {},
       [](const Args&, EventSink&) { return Answer::ok(to_json(clean_temp_files())); }},
      {"clean_browser_cache_cmd",
       {},
       [](const Args&, EventSink&) { return Answer::ok(to_json(clean_browser_cache())); }},
      {"clean_log_files_cmd",
       {},
       [](const Args&, EventSink&) { return Answer::ok(to_json(clean_log_files())); }},
      {"clean_app_cache_cmd",
       {},
       [](const Args&, EventSink&) { return Answer::ok(to_json(clean_app_cache())); }},
  };
}

}  // namespace brivantor
