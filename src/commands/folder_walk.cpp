#include "commands/folder_walk.h"

namespace brivantor {
namespace {

bool walk_folder(const platform::Folder& folder, const std::string& folder_path, int depth,
                 const WalkOptions& options, const WalkVisitor& visit) {
  bool stopped = false;
  folder.list(options.detail, [&](const platform::FolderEntry& entry) {
    const std::string path = join_path(folder_path, entry.name);
    if (visit(WalkEntry{path, entry, depth}) == WalkControl::Stop) {
      stopped = true;
      return false;
    }
    if (entry.kind != platform::EntryKind::Folder || depth >= options.max_depth) return true;
    if (options.enter_folder && !options.enter_folder(path)) return true;
    auto child = folder.open_child(entry.name);
    if (child && !walk_folder(*child, path, depth + 1, options, visit)) stopped = true;
    return !stopped;
  });
  return !stopped;
}

}  // namespace

std::string join_path(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool walk_tree(const std::string& root, const WalkOptions& options, const WalkVisitor& visit) {
  if (options.max_depth < 1) return true;
  auto folder = platform::Folder::open(root);
  if (!folder) return true;
  return walk_folder(*folder, root, 1, options, visit);
}

}  // namespace brivantor
