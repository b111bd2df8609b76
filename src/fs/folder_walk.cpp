#include "fs/folder_walk.h"

#include <optional>
#include <vector>

#include "fs/kept_places.h"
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
    if (options_.keep &&
        (keeps_named_place(*options_.keep, root) || keeps_named_place(*options_.keep, start))) {
      skip(start, SkipReason::Kept, 0);
      return true;
    }
    auto folder = platform::open_start_folder(start);
    if (!folder) {
      skip(start, SkipReason::Unreadable, 0, folder.error());
      return true;
    }
    if (options_.left_out_folder) {
      const auto identity = folder->identity();
      if (identity && options_.left_out_folder(*identity)) return true;
    }
    if (policy_.same_file_system()) policy_.set_root_mount(folder->mount());
    return this->folder(*folder, start, 1);
  }

 private:
  // False once the visitor stopped the walk. Entries lie at `depth`, the folder itself one above.
  bool folder(const platform::Folder& folder, const std::string& folder_path, int depth) {
    // Read once per folder, and only when some kept place is known by its identity.
    const std::optional<platform::FileIdentity> identity =
        knows_places() ? folder.identity() : std::nullopt;
    const auto unreadable = [&](const std::string& name, const std::string& error) {
      skip(join_path(folder_path, name), SkipReason::Unreadable, depth, error);
    };
    bool going = true;
    Status listed;
    if (!options_.list_before_visiting) {
      listed = folder.list(
          options_.detail,
          [&](const platform::FolderEntry& entry) {
            going = this->entry(folder, identity, folder_path, entry, depth);
            return going;
          },
          unreadable);
    } else {
      std::vector<platform::FolderEntry> entries;
      listed = folder.list(
          options_.detail,
          [&](const platform::FolderEntry& entry) {
            entries.push_back(entry);
            return true;
          },
          unreadable);
      for (const platform::FolderEntry& entry : entries) {
        going = this->entry(folder, identity, folder_path, entry, depth);
        if (!going) break;
      }
    }
    if (!listed) skip(folder_path, SkipReason::Unreadable, depth - 1, listed.error());
    listed_ = listed.ok();
    return going;
  }

  bool entry(const platform::Folder& folder,
             const std::optional<platform::FileIdentity>& folder_identity,
             const std::string& folder_path, const platform::FolderEntry& entry, int depth) {
    const std::string path = join_path(folder_path, entry.name);
    const bool is_folder = entry.kind == platform::EntryKind::Folder;
    if (is_folder && WalkPolicy::kernel_folder(entry.name, [&] { return path; })) {
      skip(path, SkipReason::KernelFolder, depth);
      return true;
    }
    if (kept(path) || kept_entry(folder_identity, entry)) {
      skip(path, SkipReason::Kept, depth);
      return true;
    }
    const bool enters = is_folder && policy_.enters_below(depth);
    // A kept folder reached by another way (a bind mount) is known by its own identity: opened
    // before its visit, so that it is left out as a whole.
    std::optional<Expected<platform::Folder>> child;
    if (enters && (knows_places() || options_.left_out_folder)) {
      child.emplace(folder.open_child(entry.name));
      const auto identity = *child ? (*child)->identity() : std::nullopt;
      if (identity && options_.left_out_folder && options_.left_out_folder(*identity)) return true;
      if (identity && knows_places() && options_.keep->keeps_place(*identity)) {
        skip(path, SkipReason::Kept, depth);
        return true;
      }
    }
    const WalkEntry item{path, entry, depth, folder};
    const WalkControl control = visit_(item);
    if (control == WalkControl::Stop) return false;
    if (const auto unfollowed = WalkPolicy::unfollowed(entry.kind)) skip(path, *unfollowed, depth);
    if (!enters || control == WalkControl::Skip) return true;
    if (!child) child.emplace(folder.open_child(entry.name));
    bool going = true;
    listed_ = false;
    if (!*child) {
      skip(path, SkipReason::Unreadable, depth, child->error());
    } else if (policy_.same_file_system() && policy_.leaves_file_system((*child)->mount())) {
      skip(path, SkipReason::OtherFileSystem, depth);
    } else {
      going = this->folder(**child, path, depth + 1);
    }
    if (options_.leave_folder) options_.leave_folder(item, listed_);
    return going;
  }

  bool kept(const std::string& path) const { return options_.keep && options_.keep->keeps(path); }
  bool knows_places() const { return options_.keep && options_.keep->knows_places(); }
  // By the identities the walk has at hand: the folder listed, and a file's own when read.
  bool kept_entry(const std::optional<platform::FileIdentity>& folder,
                  const platform::FolderEntry& entry) const {
    if (!knows_places()) return false;
    if (folder && options_.keep->keeps_entry(*folder, entry.name)) return true;
    return entry.kind == platform::EntryKind::File && entry.identity != platform::FileIdentity{} &&
           options_.keep->keeps_place(entry.identity);
  }

  void skip(const std::string& path, SkipReason reason, int depth, std::string_view error = {}) {
    if (options_.skipped) options_.skipped(Skipped{path, reason, depth, error});
  }

  const WalkOptions& options_;
  const WalkVisitor& visit_;
  WalkPolicy policy_;
  bool listed_ = false;  // whether the folder last left was listed whole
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

}  // namespace brivantor
