#pragma once

// The disk map: where the space of a folder tree goes, as du counts it, with each folder's
// largest children down to a chosen level, progress events and a stop.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/disk_map/map_walk.h"
#include "core/answer.h"
#include "core/args.h"
#include "core/cancel.h"
#include "core/events.h"
#include "core/progress_pacer.h"

namespace brivantor {

// Levels of children an answer holds at most: a tree deeper than this is more than anyone reads,
// and every reader of the answer (JSON parsers included) goes down it level by level.
inline constexpr std::uint32_t kMaxMapDepth = 200;

struct DiskMapRequest {
  std::optional<std::string> root;  // empty or absent: the home folder
  std::uint32_t depth = 4;          // at most kMaxMapDepth
  std::uint32_t children = 24;
  // The folder of earlier maps: the map says what grew since the last one of the same folder and
  // is kept in turn. None: nothing is compared or kept.
  std::optional<std::string> snapshots = std::nullopt;
};

// The request from the command's arguments (rootPath, depth, children; all optional), comparing
// with and keeping the user's earlier maps.
DiskMapRequest disk_map_request(const Args& args);

CancelSource& process_map_cancel();

// Answers {root_path, status, unreadable, tree, previous}: status "completed", or "cancelled"
// (with a null tree) when `cancel` stopped it. With an earlier map of the same folder, `previous`
// is {time, size} of that map and every folder of the tree has its "growth" since (null where
// the earlier map did not hold it); else `previous` is null.
Answer disk_map(const DiskMapRequest& request, CancelSource& cancel, EventSink& window,
                std::size_t workers = 0);
Answer cancel_disk_map(CancelSource& cancel);

// Walks `root` whole (every folder, every file, to kMaxMapDepth levels) and writes it to `file`
// in ncdu's export format, packed as the file's name asks (.gz, .zst). Answers {root_path, file,
// status, unreadable, size, files, folders}.
Answer export_disk_map(const std::string& root, const std::string& file, CancelSource& cancel,
                       EventSink& window);

// Opens an ncdu export: a file named by `file`, or the file's bytes as base64 in `content` (what
// the page reads from a file the person picked). Answers as disk_map does, with "imported": true
// and the file's {program, time}: its paths are those of the machine that wrote it, shown and
// never acted on.
struct MapImportRequest {
  std::optional<std::string> file;
  std::optional<std::string> content;
  std::uint32_t depth = 4;
  std::uint32_t children = 24;
};
MapImportRequest map_import_request(const Args& args);
Answer import_disk_map(const MapImportRequest& request);

// Shows a folder, or the folder that holds a file, in the system's file manager.
Answer show_in_file_manager(const std::string& path);

}  // namespace brivantor
