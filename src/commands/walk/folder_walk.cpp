/*
 * Walks a folder tree depth first and hands each entry to a visitor. Walk holds references to the
 * caller's options and visitor, so both must outlive the walk. folder lists a folder and passes
 * each entry to entry, either as the listing streams or after collecting it all. entry builds the
 * path, skips pseudo file-system folders, asks the visitor and recurses into subfolders.
 */
#include "commands/walk/folder_walk.h"

#include <vector>

namespace brivantor {
namespace {

class Walk {
 public:
  Walk(const WalkOptions& options, const WalkVisitor& visit) : options_(options), visit_(visit) {}

  // False once the visitor stopped the walk.
  bool folder(const platform::Folder& folder, const std::string& folder_path, int depth) {
    // The listing callback returns the visitor's choice, so a Stop also ends the listing of this
    // folder.
    if (!options_.list_before_visiting) {
      bool going = true;
      folder.list(options_.detail, [&](const platform::FolderEntry& entry) {
        going = this->entry(folder, folder_path, entry, depth);
        return going;
      });
      return going;
    }
    // Collecting first finishes the listing before any visit or descent, so no listing stays open
    // while children are walked.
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
    // With max_depth 2, the root's folders at depth 1 are entered, but the folders found inside
    // them at depth 2 are only visited.
    if (!is_folder || control == WalkControl::Skip || depth >= options_.max_depth) return true;
    const auto child = folder.open_child(entry.name);
    // A child that cannot be opened counts as continuing. leave_folder still runs and is told
    // whether the child opened.
    const bool going = !child || this->folder(*child, path, depth + 1);
    if (options_.leave_folder) options_.leave_folder(item, child.has_value());
    return going;
  }

  const WalkOptions& options_;
  const WalkVisitor& visit_;
};

}  // namespace

// Level 0 is the root's own entries, which the walk numbers as depth 1.
int depth_through_level(int max_level) { return max_level + 1; }

std::string join_path(const std::string& folder, const std::string& name) {
  // "/" and "etc" give "/etc", not "//etc".
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool walk_tree(const std::string& root, const WalkOptions& options, const WalkVisitor& visit) {
  // A depth below 1 or a root that cannot be opened visits nothing and reports the walk as not
  // stopped.
  if (options.max_depth < 1) return true;
  const auto folder = platform::Folder::open(root);
  if (!folder) return true;
  return Walk(options, visit).folder(*folder, root, 1);
}

}  // namespace brivantor
