#include "fs/folder_walk.h"

#include <optional>
#include <vector>

#include "platform/path_separator.h"
#include "platform/start_folder.h"

namespace brivantor {
namespace {

class Walk {
 public:
  Walk(const WalkOptions& options, const WalkVisitor& visit)
      : options_(options), visit_(visit), policy_(options.max_depth, options.same_mount) {}

  bool start(const std::string& root) {
    const std::string start = platform::resolved_start_folder(root);
    if (kept(root) || kept(start)) {
      skip(start, SkipReason::Kept, 0);
      return true;
    }
    auto folder = platform::open_start_folder(start);
    if (!folder) {
      skip(start, SkipReason::Unreadable, 0, folder.error());
      return true;
    }
    if (policy_.same_file_system()) policy_.set_root_mount(folder->mount());
    return this->folder(*folder, start, 1);
  }

 private:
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

  bool entry(const platform::Folder& folder, const std::string& folder_path,
             const platform::FolderEntry& entry, int depth) {
    const std::string path = join_path(folder_path, entry.name);
    const bool is_folder = entry.kind == platform::EntryKind::Folder;
    if (is_folder && WalkPolicy::kernel_folder(entry.name, [&] { return path; })) {
      skip(path, SkipReason::KernelFolder, depth);
      return true;
    }
    if (kept(path)) {
      skip(path, SkipReason::Kept, depth);
      return true;
    }
    const WalkEntry item{path, entry, depth, folder};
    const WalkControl control = visit_(item);
    if (control == WalkControl::Stop) return false;
    if (const auto unfollowed = WalkPolicy::unfollowed(entry.kind)) skip(path, *unfollowed, depth);
    if (!is_folder || control == WalkControl::Skip || !policy_.enters_below(depth)) return true;
    auto child = folder.open_child(entry.name);
    if (!child) {
      skip(path, SkipReason::Unreadable, depth);
    } else if (policy_.same_file_system() && policy_.leaves_file_system(child->mount())) {
      skip(path, SkipReason::OtherFileSystem, depth);
      child.reset();
    }
    const bool going = !child || this->folder(*child, path, depth + 1);
    if (options_.leave_folder) options_.leave_folder(item, child.has_value());
    return going;
  }

  bool kept(const std::string& path) const { return options_.keep && options_.keep->keeps(path); }

  void skip(const std::string& path, SkipReason reason, int depth, std::string_view error = {}) {
    if (options_.skipped) options_.skipped(Skipped{path, reason, depth, error});
  }

  const WalkOptions& options_;
  const WalkVisitor& visit_;
  WalkPolicy policy_;
};

}  // namespace

int depth_through_level(int max_level) { return max_level + 1; }

std::string join_path(const std::string& folder, const std::string& name) {
  if (!folder.empty() && platform::is_path_separator(folder.back())) return folder + name;
  return folder + platform::kPathSeparator + name;
}

bool SequentialWalk::run(const WalkVisitor& visit) const {
  if (options_.max_depth < 1) return true;
  return Walk(options_, visit).start(root_);
}

bool walk_tree(const std::string& root, const WalkOptions& options, const WalkVisitor& visit) {
  if (options.max_depth < 1) return true;
  return Walk(options, visit).start(root);
}

}  // namespace brivantor
