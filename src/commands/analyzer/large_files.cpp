#include "commands/analyzer/large_files.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "commands/analyzer/analyzer.h"
#include "commands/keep/keep_list.h"
#include "commands/own_files/own_files.h"
#include "core/console.h"
#include "core/event_names.h"
#include "fs/walk_builder.h"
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

double size_in_megabytes(std::uint64_t size) {
  return static_cast<double>(size) / kBytesPerMegabyte;
}

ShownTime large_file_modified(std::int64_t seconds, std::int64_t now_seconds,
                              std::uint32_t now_nanoseconds) {
  if (seconds < 0) return {now_seconds, now_nanoseconds};
  return {seconds, 0};
}

int large_file_depth(std::optional<std::uint32_t> depth) {
  if (!depth) return kHomeWalkDepth;
  return static_cast<int>(std::min<std::uint32_t>(*depth, kEveryLevel));
}

std::optional<LargeFileRecords> find_large_file_records(std::uint32_t limit, EventSink* window,
                                                        int max_depth) {
  const auto home = home_folder_lookup();
  if (!home) return std::nullopt;

  LargeFileRecords found(limit);
  if (limit == 0) return found;
  std::uint32_t entries = 0;
  // The whole walk, not its first finds: the largest file may be the last one met.
  const SequentialWalk walk = WalkBuilder(*home)
                                  .max_depth(max_depth)
                                  .keep(keep_rules())
                                  .skipped([&](const Skipped& skipped) {
                                    if (skipped.reason == SkipReason::Unreadable)
                                      found.count_unreadable();
                                  })
                                  .build();
  walk.run([&](const WalkEntry& item) {
    if (window != nullptr) {
      ++entries;
      if (entries % kProgressEvery == 0) {
        emit(*window, events::kScanProgress,
             Json{{"filesScanned", entries}, {"filesFound", found.size()}});
      }
    }
    if (is_large_file(item.entry)) {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      const auto now_seconds = std::chrono::floor<std::chrono::seconds>(now);
      const auto now_nanos =
          std::chrono::duration_cast<std::chrono::nanoseconds>(now - now_seconds);
      const ShownTime shown = large_file_modified(item.entry.modified_seconds, now_seconds.count(),
                                                  static_cast<std::uint32_t>(now_nanos.count()));
      found.add(escape_path(item.path), item.entry.size, shown.seconds, shown.nanoseconds);
    }
    return WalkControl::Continue;
  });
  found.rank();
  return found;
}

Answer find_large_files(std::uint32_t limit, EventSink* window, int max_depth) {
  auto found = find_large_file_records(limit, window, max_depth);
  if (!found)
    return Answer::fail(ErrorCode::HomeUnknown, "Impossible de trouver le répertoire home");
  auto list = std::make_shared<const LargeFileRecords>(std::move(*found));
  return Answer::ok_text([list](const TextSink& sink) {
    JsonOut out(sink);
    list->write_json(out);
  });
}

DeletionTally delete_files(const std::vector<std::string>& paths) {
  DeletionTally tally;
  if (paths.empty()) return tally;
  const auto in_use = platform::open_files();
  const auto keep = keep_rules();
  const OwnPlaces own = OwnPlaces::gather();
  for (const std::string& path : paths) {
    const bool own_file = own.holds(path);
    if (own_file || keeps_named_path(*keep, path)) {
      const std::string_view why = own_file ? kOwnPathError : kKeptPathError;
      console::error("Erreur lors de la suppression de " + utf8_lossy(path) + ": " +
                     std::string(why));
      tally.failed.push_back({path, std::string(why)});
      continue;
    }
    const auto outcome = platform::delete_named_file(path, in_use);
    if (outcome.deleted) {
      ++tally.deleted;
      tally.freed += outcome.deleted->size;
      continue;
    }
    if (outcome.metadata_failed) {
      console::error("Erreur lors de la lecture des métadonnées de " + utf8_lossy(path) + ": " +
                     outcome.error);
    } else {
      console::error("Erreur lors de la suppression de " + utf8_lossy(path) + ": " + outcome.error);
    }
    tally.failed.push_back({path, outcome.error});
  }
  return tally;
}

Json to_json(const DeletionTally& tally) {
  return Json{{"deleted", tally.deleted}, {"freed", tally.freed}};
}

}  // namespace brivantor
