#include "fs/folder_walk.h"

#include <optional>
#include <vector>

#include "platform/path_separator.h"

namespace brivantor {
namespace {

class Walk {
 public:
  Walk(const WalkOptions& options, const WalkVisitor& visit, const platform::Folder& root)
      : options_(options), visit_(visit) {
    if (options_.same_mount) root_mount_ = root.mount();
  }

  // False once the visitor stopped the walk.
  bool folder(const platform::Folder& folder, const std::string& folder_path, int depth) {
    if (!options_.list_before_visiting) {
      bool going = true;
      folder.list(options_.detail, [&](const platform::FolderEntry& entry) {
        going = this->entry(folder, folder_path, entry, depth);
        return going;
      });
      return going;
    }
    std::vector<platform::FolderEntry> entries;
    folder.list(options_.detail, [&](const platform::FolderEntry& entry) {
      entries.push_back(entry);
      return true;
    });
    for (const platform::FolderEntry& entry : entries) {
      if (!this->entry(folder, folder_path, entry, depth)) return false;
    }
    return true;
  }

 private:
  bool entry(const platform::Folder& folder, const std::string& folder_path,
             const platform::FolderEntry& entry, int depth) {
    const std::string path = join_path(folder_path, entry.name);
    const bool is_folder = entry.kind == platform::EntryKind::Folder;
    // The rule lives here so that no walk can forget it, whatever its start folder.
    if (is_folder && platform::is_pseudo_filesystem_folder(path)) return true;
    const WalkEntry item{path, entry, depth, folder};
    const WalkControl control = visit_(item);
    if (control == WalkControl::Stop) return false;
    if (!is_folder || control == WalkControl::Skip || depth >= options_.max_depth) return true;
    auto child = folder.open_child(entry.name);
    if (child && options_.same_mount && child->mount() != root_mount_) child.reset();
    const bool going = !child || this->folder(*child, path, depth + 1);
    if (options_.leave_folder) options_.leave_folder(item, child.has_value());
    return going;
  }

  const WalkOptions& options_;
  const WalkVisitor& visit_;
  std::optional<platform::MountIdentity> root_mount_;
};

}  // namespace

int depth_through_level(int max_level) { return max_level + 1; }

std::string join_path(const std::string& folder, const std::string& name) {
  if (!folder.empty() && platform::is_path_separator(folder.back())) return folder + name;
  return folder + platform::kPathSeparator + name;
}

bool walk_tree(const std::string& root, const WalkOptions& options, const WalkVisitor& visit) {
  if (options.max_depth < 1) return true;
  const std::string start = platform::resolved_start_folder(root);
  const auto folder = platform::Folder::open(start);
  if (!folder) return true;
  return Walk(options, visit, *folder).folder(*folder, start, 1);
}

}  // namespace brivantor
