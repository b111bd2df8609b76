#include "fs/walk_policy.h"

#include "platform/pseudo_filesystems.h"
#include "platform/start_folder.h"

namespace brivantor {

std::string_view skip_reason_name(SkipReason reason) {
  switch (reason) {
    case SkipReason::Unreadable:
      return "unreadable";
    case SkipReason::Link:
      return "link";
    case SkipReason::SpecialFile:
      return "special-file";
    case SkipReason::OtherFileSystem:
      return "other-file-system";
    case SkipReason::KernelFolder:
      return "kernel-folder";
    case SkipReason::Kept:
      return "kept";
  }
  return "unreadable";
}

bool WalkPolicy::kernel_folder(std::string_view name, const std::function<std::string()>& path) {
  return platform::pseudo_filesystem_name(name) && platform::is_pseudo_filesystem_folder(path());
}

std::optional<SkipReason> WalkPolicy::unfollowed(platform::EntryKind kind) {
  switch (kind) {
    case platform::EntryKind::Link:
      return SkipReason::Link;
    case platform::EntryKind::Other:
      return SkipReason::SpecialFile;
    case platform::EntryKind::File:
    case platform::EntryKind::Folder:
      break;
  }
  return std::nullopt;
}

}  // namespace brivantor
