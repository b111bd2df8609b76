#include "commands/disk_map/disk_map.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "commands/disk_map/map_packing.h"
#include "commands/disk_map/map_snapshots.h"
#include "commands/disk_map/ncdu_format.h"
#include "core/console.h"
#include "core/event_names.h"
#include "platform/cache_files.h"
#include "platform/folders.h"

namespace brivantor {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

Json progress_payload(const std::string& folder_path, const MapWalkFigures& figures) {
  return Json{{"entries", figures.entries.load()},
              {"bytes", figures.bytes.load()},
              {"currentFolder", escape_path(folder_path)}};
}

std::int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

MapWalkHooks progress_hooks(const CancelToken& stop, EventSink& window, ProgressPacer& pacer) {
  return MapWalkHooks{
      [&stop] { return stop.cancelled(); },
      [&window, &pacer](const ParallelFolder& folder, const MapWalkFigures& figures) {
        if (pacer.due(ProgressPacer::Clock::now())) {
          emit(window, events::kDiskMapProgress, progress_payload(folder.path(), figures));
        }
      }};
}

// ncdu names the top folder by its whole path.
std::string absolute_path(const std::string& path) {
  if (path.starts_with('/') || (path.size() > 1 && path[1] == ':')) return path;
  std::error_code failed;
  const auto here = std::filesystem::current_path(failed);
  if (failed) return path;
  return (here / path).lexically_normal().string();
}

// Adds the growth since the folder's last map to `tree_json` and keeps this map in its place.
// Failing to keep it only costs the next comparison.
Json compare_and_keep(const std::string& snapshots, const std::string& root, const MapNode& tree,
                      Json& tree_json) {
  const auto identity = mapped_folder_identity(root);
  if (!identity) return nullptr;
  Json previous = nullptr;
  if (const auto before = load_snapshot(snapshots, *identity)) {
    add_growth(tree_json, before->root);
    previous = Json{{"time", rfc3339_utc(before->time, 0)}, {"size", before->root.size}};
  }
  if (!keep_snapshot(snapshots, *identity, tree, seconds_now()))
    console::error("Carte non conservée dans " + utf8_lossy(snapshots));
  return previous;
}

}  // namespace

DiskMapRequest disk_map_request(const Args& args) {
  DiskMapRequest request;
  request.root = args.optional_text("rootPath");
  request.depth = std::min(args.optional_u32("depth").value_or(request.depth), kMaxMapDepth);
  request.children = args.optional_u32("children").value_or(request.children);
  request.snapshots = user_snapshots_folder();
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
  const MapWalkHooks hooks = progress_hooks(stop, window, pacer);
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
  Json tree = to_json(walked->tree);
  const Json previous = request.snapshots
                            ? compare_and_keep(*request.snapshots, root, walked->tree, tree)
                            : Json(nullptr);
  return Answer::ok(Json{{"root_path", escape_path(root)},
                         {"status", "completed"},
                         {"unreadable", walked->unreadable},
                         {"tree", std::move(tree)},
                         {"previous", previous}});
}

Answer export_disk_map(const std::string& given_root, const std::string& file, CancelSource& cancel,
                       EventSink& window) {
  std::string root = given_root;
  if (root.empty()) {
    const auto home = platform::home_folder();
    if (!home)
      return Answer::fail(ErrorCode::HomeUnknown, "Impossible de trouver le répertoire home");
    root = *home;
  }
  root = absolute_path(root);
  const CancelToken stop = cancel.token();
  ProgressPacer pacer(kProgressInterval, ProgressPacer::Clock::now());
  const MapWalkHooks hooks = progress_hooks(stop, window, pacer);
  console::info("🔍 Disk map export of " + utf8_lossy(root));
  // Everything is kept: ncdu shows every file, and sums folders from their entries.
  const MapWalkSettings settings{kMaxMapDepth, UINT32_MAX, 0, true};
  std::optional<Expected<MapWalkResult>> outcome;
  try {
    outcome.emplace(walk_disk_map(root, settings, hooks));
  } catch (const std::exception& error) {
    return Answer::fail(ErrorCode::Failed,
                        std::string("Carte du disque interrompue : ") + error.what());
  }
  auto& walked = *outcome;
  if (!walked)
    return Answer::fail(ErrorCode::Unreadable, "Impossible d'ouvrir le dossier " + utf8_lossy(root),
                        {utf8_lossy(root)});
  Json answer{{"root_path", escape_path(root)}, {"file", escape_path(file)}};
  if (walked->cancelled) {
    answer["status"] = kCancelledCode;
    return Answer::ok(std::move(answer));
  }
  const MapNode& tree = walked->tree;
  const auto bytes = packed(packing_for_name(file), [&](const auto& sink) {
    return write_ncdu(tree, root, seconds_now(), sink);
  });
  if (!bytes) return Answer::fail(bytes);
  if (!platform::replace_private_file(file, {*bytes})) {
    return Answer::fail(ErrorCode::WriteFailed,
                        "Erreur écriture " + utf8_lossy(file) + ": écriture refusée",
                        {utf8_lossy(file), "écriture refusée"});
  }
  answer["status"] = "completed";
  answer["unreadable"] = walked->unreadable;
  answer["size"] = tree.size;
  answer["files"] = tree.files;
  answer["folders"] = tree.folders;
  return Answer::ok(std::move(answer));
}

Answer cancel_disk_map(CancelSource& cancel) {
  cancel.cancel();
  return Answer::ok(true);
}

}  // namespace brivantor
