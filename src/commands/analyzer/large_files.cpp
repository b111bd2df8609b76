#include "commands/analyzer/large_files.h"

#include <algorithm>
#include <chrono>

#include "commands/analyzer/analyzer.h"
#include "core/console.h"
#include "platform/files.h"

namespace brivantor {
namespace {

constexpr std::uint32_t kProgressEvery = 50;
constexpr double kBytesPerMegabyte = 1'048'576.0;

}  // namespace

Json to_json(const LargeFile& file) {
  return Json{{"path", file.path},
              {"size", file.size},
              {"size_mb", file.size_mb},
              {"modified", file.modified}};
}

std::string large_file_modified(std::int64_t seconds, std::int64_t now_seconds,
                                std::uint32_t now_nanoseconds) {
  if (seconds < 0) return rfc3339_utc(now_seconds, now_nanoseconds);
  return rfc3339_utc(seconds, 0);
}

void rank_large_files(std::vector<LargeFile>& files, std::uint32_t limit) {
  std::stable_sort(files.begin(), files.end(),
                   [](const LargeFile& a, const LargeFile& b) { return a.size > b.size; });
  if (files.size() > limit) files.resize(limit);
}

Answer find_large_files(std::uint32_t limit, EventSink* window) {
  const auto home = home_folder_lookup();
  if (!home) return Answer::fail("Impossible de trouver le répertoire home");

  std::vector<LargeFile> found;
  std::uint32_t entries = 0;
  home_walk(*home, [&](const WalkEntry& item) {
    if (window != nullptr) {
      ++entries;
      if (entries % kProgressEvery == 0) {
        emit(*window, "scan-progress",
             Json{{"filesScanned", entries}, {"filesFound", found.size()}});
      }
    }
    if (is_large_file(item.entry)) {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      const auto now_seconds = std::chrono::floor<std::chrono::seconds>(now);
      const auto now_nanos =
          std::chrono::duration_cast<std::chrono::nanoseconds>(now - now_seconds);
      found.push_back(
          LargeFile{utf8_lossy(item.path), item.entry.size,
                    static_cast<double>(item.entry.size) / kBytesPerMegabyte,
                    large_file_modified(item.entry.modified_seconds, now_seconds.count(),
                                        static_cast<std::uint32_t>(now_nanos.count()))});
    }
    return found.size() >= limit ? WalkControl::Stop : WalkControl::Continue;
  });

  rank_large_files(found, limit);
  Json answer = Json::array();
  for (const LargeFile& file : found) answer.push_back(to_json(file));
  return Answer::ok(std::move(answer));
}

DeletionTally delete_files(const std::vector<std::string>& paths) {
  DeletionTally tally;
  if (paths.empty()) return tally;
  const auto in_use = platform::open_files();
  for (const std::string& path : paths) {
    const auto outcome = platform::delete_named_file(path, in_use);
    if (outcome.deleted) {
      ++tally.deleted;
      tally.freed += outcome.deleted->size;
    } else if (outcome.metadata_failed) {
      console::error("Erreur lors de la lecture des métadonnées de " + utf8_lossy(path) + ": " +
                     outcome.error);
    } else {
      console::error("Erreur lors de la suppression de " + utf8_lossy(path) + ": " + outcome.error);
    }
  }
  return tally;
}

Json to_json(const DeletionTally& tally) {
  return Json{{"deleted", tally.deleted}, {"freed", tally.freed}};
}

}  // namespace brivantor
