#include "commands/disk_map/disk_map.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "core/console.h"
#include "platform/platform.h"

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
  // Decoding leaves an optional number out when it is missing or null.
  for (auto [key, value] : {std::pair{"depth", &request.depth}, {"children", &request.children}}) {
    try {
      *value = args.u32(key);
    } catch (const std::out_of_range&) {
    }
  }
  return request;
}

MapCancel& process_map_cancel() {
  static MapCancel cancel;
  return cancel;
}

bool ProgressPacer::due(Clock::time_point now) {
  const Clock::rep ticks = now.time_since_epoch().count();
  Clock::rep last = last_.load();
  while (ticks - last >= interval_) {
    if (last_.compare_exchange_weak(last, ticks)) return true;
  }
  return false;
}

Answer disk_map(const DiskMapRequest& request, MapCancel& cancel, EventSink& window,
                std::size_t workers) {
  std::string root = request.root.value_or("");
  if (root.empty()) {
    const auto home = platform::home_folder();
    if (!home) return Answer::fail("Impossible de trouver le répertoire home");
    root = *home;
  }
  const std::uint64_t generation = cancel.generation();
  ProgressPacer pacer(kProgressInterval, ProgressPacer::Clock::now());
  const MapWalkHooks hooks{[&] { return cancel.generation() != generation; },
                           [&](const std::string& folder_path, const MapWalkFigures& figures) {
                             if (pacer.due(ProgressPacer::Clock::now())) {
                               emit(window, "disk-map-progress",
                                    progress_payload(folder_path, figures));
                             }
                           }};
  console::info("🔍 Disk map of " + utf8_lossy(root));
  std::optional<MapWalkResult> walked;
  try {
    walked = walk_disk_map(root, MapWalkSettings{request.depth, request.children, workers}, hooks);
  } catch (const std::exception& error) {
    return Answer::fail(std::string("Carte du disque interrompue : ") + error.what());
  }
  if (!walked) return Answer::fail("Impossible d'ouvrir le dossier " + utf8_lossy(root));
  if (walked->cancelled) return Answer::fail("Carte du disque annulée");
  drop_unseen_children(walked->tree);
  return Answer::ok(Json{{"root_path", escape_path(root)},
                         {"unreadable", walked->unreadable},
                         {"tree", to_json(walked->tree)}});
}

Answer cancel_disk_map(MapCancel& cancel) {
  cancel.cancel();
  return Answer::ok(true);
}

}  // namespace brivantor
