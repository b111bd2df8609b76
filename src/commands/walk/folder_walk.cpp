#include "commands/walk/folder_walk.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace brivantor {
namespace {

constexpr std::array<std::string_view, 4> kKernelFolders = {"/proc", "/sys", "/dev", "/run"};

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

bool is_kernel_folder(const std::string& path) {
  return std::find(kKernelFolders.begin(), kKernelFolders.end(), path) != kKernelFolders.end();
}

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
