#include "commands/disk_map/disk_map.h"
#include "core/json.h"
#include "platform/file_manager.h"
#include "platform/files.h"

namespace brivantor {
namespace {

std::string parent_folder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A trailing slash makes the system resolve a link named by the path, so it goes before the path
// is judged.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Answer show_in_file_manager(const std::string& named) {
  // A file is shown in its folder and never opened itself: opening could run it. A link is
  // refused rather than followed somewhere the map never counted.
  const std::string path = without_trailing_slashes(named);
  const auto entry = platform::entry_metadata(path);
  if (!entry ||
      (entry->kind != platform::EntryKind::Folder && entry->kind != platform::EntryKind::File)) {
    return Answer::fail(ErrorCode::NotFound, "Dossier introuvable : " + utf8_lossy(path),
                        {utf8_lossy(path)});
  }
  const std::string folder =
      entry->kind == platform::EntryKind::Folder ? path : parent_folder(path);
  const auto opened = platform::open_in_file_manager(folder);
  if (!opened) {
    return Answer::fail(ErrorCode::Failed,
                        "Impossible d'ouvrir le gestionnaire de fichiers : " + opened.error());
  }
  return Answer::ok(true);
}

}  // namespace brivantor
