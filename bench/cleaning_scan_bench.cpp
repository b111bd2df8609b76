// Times the cleaning scan and the writing of its answer apart (and the former tree of values), on
// the folders named by the environment, and prints "name seconds" lines for bench/cleaning_scan.sh.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "commands/cleaner/cleaner.h"
#include "commands/cleaner/cleaner_folders.h"
#include "core/console.h"
#include "core/events.h"
#include "core/json.h"
#include "fs/walk_builder.h"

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
      brivantor::WalkBuilder(folder).max_depth(1 << 30).build().run(
          [&](const brivantor::WalkEntry&) {
            ++entries;
            return brivantor::WalkControl::Continue;
          });
    }
  }
  const auto walked = Clock::now();

  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  const auto peak_kib = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };

  const auto start = Clock::now();
  const brivantor::CleaningScan scan = brivantor::scan_cleanable(window);
  const auto scanned = Clock::now();
  // Written the way the command line writes it: in pieces to a stream, never whole.
  std::size_t written_bytes = 0;
  scan.write_json([&](std::string_view piece) { written_bytes += piece.size(); });
  const auto written = Clock::now();
  const long written_peak = peak_kib();

  // The former answer, a tree of values serialised to one string, beside it in the same run.
  const brivantor::Json tree = scan.to_json();
  const std::string text = brivantor::json_text(tree);
  const auto serialised = Clock::now();
  const long tree_peak = peak_kib();
  std::string again;
  scan.write_json([&](std::string_view piece) { again.append(piece); });

  std::printf("listed_files %zu\n", scan.files.size());
  std::printf("walk_entries %zu\n", entries);
  std::printf("walk_seconds %.3f\n", seconds(walked - walk_start));
  std::printf("scan_seconds %.3f\n", seconds(scanned - start));
  std::printf("serialise_seconds %.3f\n", seconds(written - scanned));
  std::printf("tree_serialise_seconds %.3f\n", seconds(serialised - written));
  std::printf("answer_bytes %zu\n", written_bytes);
  std::printf("same_text %d\n", again == text ? 1 : 0);
  std::printf("peak_rss_kib %ld\n", written_peak);
  std::printf("tree_peak_rss_kib %ld\n", tree_peak);
  return 0;
}
