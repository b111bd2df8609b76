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
};

// The request from the command's arguments (rootPath, depth, children; all optional).
DiskMapRequest disk_map_request(const Args& args);

CancelSource& process_map_cancel();

// Answers {root_path, status, unreadable, tree}: status "completed", or "cancelled" (with a null
// tree) when `cancel` stopped it.
Answer disk_map(const DiskMapRequest& request, CancelSource& cancel, EventSink& window,
                std::size_t workers = 0);
Answer cancel_disk_map(CancelSource& cancel);

// Shows a folder, or the folder that holds a file, in the system's file manager.
Answer show_in_file_manager(const std::string& path);

}  // namespace brivantor
