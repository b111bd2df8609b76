#pragma once

// What every walk decides the same way, whichever visitor drives it: how deep it goes, whether it
// stays on the start folder's file system, that the kernel's folders are never entered and links
// never followed, and why an entry was left out.

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_listing.h"

namespace brivantor {

// Why the walk did not read or enter an entry.
enum class SkipReason {
  Unreadable,       // a folder that could not be opened or listed, or the start folder itself
  Link,             // reported to the visitor as an entry, never followed
  SpecialFile,      // FIFO, socket, device: reported, never opened
  OtherFileSystem,  // a folder mounted below the start folder (another disk, a bind mount)
  KernelFolder,     // the kernel's pseudo file systems: neither entered nor reported
  Kept,             // on the person's keep list: neither visited nor entered
};

// A stable name for logs and answers.
std::string_view skip_reason_name(SkipReason reason);

struct Skipped {
  const std::string& path;
  SkipReason reason;
  int depth;               // the start folder is 0, its entries 1
  std::string_view error;  // the system's words, when it gave any
};

using SkipVisitor = std::function<void(const Skipped&)>;

// The depth that means "every level".
inline constexpr int kEveryLevel = INT_MAX;

// The part of a walk's settings that decides what is entered; applied the same way by the
// sequential and the parallel walk.
class WalkPolicy {
 public:
  WalkPolicy(int max_depth, bool same_file_system)
      : max_depth_(max_depth), same_file_system_(same_file_system) {}

  int max_depth() const { return max_depth_; }
  bool same_file_system() const { return same_file_system_; }

  // Whether a folder met at `depth` is entered at all (its entries lie at depth + 1).
  bool enters_below(int depth) const { return depth < max_depth_; }

  // The kernel-folder rule. `path` is only built for the few names the kernel's folders have.
  static bool kernel_folder(std::string_view name, const std::function<std::string()>& path);

  // Records the start folder's mount, against which folders below are judged.
  void set_root_mount(std::optional<platform::MountIdentity> mount) { root_mount_ = mount; }
  // Whether an opened folder below the start lies on another file system, when that matters.
  bool leaves_file_system(const std::optional<platform::MountIdentity>& mount) const {
    return same_file_system_ && mount != root_mount_;
  }

  // Links and special files are reported and never followed or opened.
  static std::optional<SkipReason> unfollowed(platform::EntryKind kind);

 private:
  int max_depth_;
  bool same_file_system_;
  std::optional<platform::MountIdentity> root_mount_;
};

}  // namespace brivantor
