// Times the cleaning scan and the serialisation of its answer apart, on the folders named by the
// environment, and prints "name seconds" lines for bench/cleaning_scan.sh.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "commands/cleaner/cleaner.h"
#include "commands/cleaner/cleaner_folders.h"
#include "commands/walk/folder_walk.h"
#include "core/console.h"
#include "core/events.h"
#include "core/json.h"

int main() {
  using Clock = std::chrono::steady_clock;
  brivantor::console::set_sink([](std::string_view, bool) {});
  brivantor::NoEvents window;

  // The shared walk alone over the same folders: the floor the scan's own work stands on.
  const auto walk_start = Clock::now();
  std::size_t entries = 0;
  const std::vector<std::vector<std::string>> lists{
      brivantor::cleaning::get_temp_dirs(), brivantor::cleaning::get_browser_cache_dirs(),
      brivantor::cleaning::get_log_dirs(), brivantor::cleaning::get_app_cache_dirs()};
  for (const auto& list : lists) {
    for (const auto& folder : list) {
      brivantor::walk_tree(folder, {.max_depth = 1 << 30}, [&](const brivantor::WalkEntry&) {
        ++entries;
        return brivantor::WalkControl::Continue;
      });
    }
  }
  const auto walked = Clock::now();

  const auto start = Clock::now();
  const brivantor::Json result = brivantor::scan_for_cleaning(window);
  const auto scanned = Clock::now();
  const std::string text = brivantor::json_text(result);
  const auto serialised = Clock::now();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::printf("listed_files %zu\n", result["files"].size());
  std::printf("walk_entries %zu\n", entries);
  std::printf("walk_seconds %.3f\n", seconds(walked - walk_start));
  std::printf("scan_seconds %.3f\n", seconds(scanned - start));
  std::printf("serialise_seconds %.3f\n", seconds(serialised - scanned));
  std::printf("answer_bytes %zu\n", text.size());
  std::printf("peak_rss_kib %ld\n", usage.ru_maxrss);
  return 0;
}
