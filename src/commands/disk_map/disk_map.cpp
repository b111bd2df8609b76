#include "commands/disk_map/disk_map.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "core/console.h"
#include "core/event_names.h"
#include "platform/folders.h"

namespace brivantor {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

Json progress_payload(const std::string& folder_path, const MapWalkFigures& figures) {
  return Json{{"entries", figures.entries.load()},
              {"bytes", figures.bytes.load()},
              {"currentFolder", escape_path(folder_path)}};
}

}  // namespace

DiskMapRequest disk_map_request(const Args& args) {
  DiskMapRequest request;
  request.root = args.optional_text("rootPath");
  request.depth = std::min(args.optional_u32("depth").value_or(request.depth), kMaxMapDepth);
  request.children = args.optional_u32("children").value_or(request.children);
  return request;
}

CancelSource& process_map_cancel() {
  static CancelSource cancel;
  return cancel;
}

Answer disk_map(const DiskMapRequest& request, CancelSource& cancel, EventSink& window,
                std::size_t workers) {
  std::string root = request.root.value_or("");
  if (root.empty()) {
    const auto home = platform::home_folder();
    if (!home)
      return Answer::fail(ErrorCode::HomeUnknown, "Impossible de trouver le répertoire home");
    root = *home;
  }
  const CancelToken stop = cancel.token();
  ProgressPacer pacer(kProgressInterval, ProgressPacer::Clock::now());
  const MapWalkHooks hooks{[&] { return stop.cancelled(); },
                           [&](const ParallelFolder& folder, const MapWalkFigures& figures) {
                             if (pacer.due(ProgressPacer::Clock::now())) {
                               emit(window, events::kDiskMapProgress,
                                    progress_payload(folder.path(), figures));
                             }
                           }};
  console::info("🔍 Disk map of " + utf8_lossy(root));
  const MapWalkSettings settings{std::min(request.depth, kMaxMapDepth), request.children, workers};
  std::optional<Expected<MapWalkResult>> outcome;
  try {
    outcome.emplace(walk_disk_map(root, settings, hooks));
  } catch (const std::exception& error) {  // memory or threads ran out
    return Answer::fail(ErrorCode::Failed,
                        std::string("Carte du disque interrompue : ") + error.what());
  }
  auto& walked = *outcome;
  if (!walked)
    return Answer::fail(ErrorCode::Unreadable, "Impossible d'ouvrir le dossier " + utf8_lossy(root),
                        {utf8_lossy(root)});
  if (walked->cancelled) {
    return Answer::ok(Json{{"root_path", escape_path(root)},
                           {"status", kCancelledCode},
                           {"unreadable", walked->unreadable},
                           {"tree", nullptr}});
  }
  drop_unseen_children(walked->tree);
  return Answer::ok(Json{{"root_path", escape_path(root)},
                         {"status", "completed"},
                         {"unreadable", walked->unreadable},
                         {"tree", to_json(walked->tree)}});
}

Answer cancel_disk_map(CancelSource& cancel) {
  cancel.cancel();
  return Answer::ok(true);
}

}  // namespace brivantor
