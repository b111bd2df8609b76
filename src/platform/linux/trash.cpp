#include "platform/trash.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/file_handles.h"
#include "platform/folder_listing.h"
#include "platform/linux/environment.h"
#include "platform/linux/text_file.h"
#include "platform/linux/trash_info.h"
#include "platform/pseudo_filesystems.h"
#include "platform/volume.h"

namespace brivantor::platform {
namespace {

struct TrashFolders {
  OpenFolder files;
  OpenFolder info;
  std::string folder;  // the Trash itself, for the answer
  std::string top;     // empty for the home Trash: its info holds absolute paths
};

Expected<TrashFolders> open_trash(const std::string& base, const std::string& below,
                                  std::string top) {
  // Each level is checked in turn: a Trash folder someone else made is never used.
  auto trash = open_private_folder(base, {below});
  if (!trash) return Expected<TrashFolders>::failure(trash.error());
  auto files = open_private_folder(base, {below, "files"});
  if (!files) return Expected<TrashFolders>::failure(files.error());
  auto info = open_private_folder(base, {below, "info"});
  if (!info) return Expected<TrashFolders>::failure(info.error());
  const std::string folder = (base == "/" ? "" : base) + "/" + below;
  return TrashFolders{std::move(*files), std::move(*info), folder, std::move(top)};
}

// The home Trash when it lies on `device`, else the Trash at the top of the file's file system.
Expected<TrashFolders> trash_for(const std::string& path, std::uint64_t device) {
  const auto data_home = linux_side::xdg_folder("XDG_DATA_HOME", "/.local/share");
  if (data_home) {
    auto home = open_trash(*data_home, "Trash", {});
    if (home) {
      const auto facts = home->files.facts();
      if (facts && facts->identity.device == device) return home;
    }
  }
  const std::string top = volume_root(path);
  const auto top_facts = target_metadata(top);
  if (!top_facts || top_facts->identity.device != device) {
    return Expected<TrashFolders>::failure("no Trash on this file system");
  }
  return open_trash(top, ".Trash-" + std::to_string(acting_user()), top);
}

std::uint64_t random_number() {
  const auto bytes = random_bytes(sizeof(std::uint64_t));
  std::uint64_t number = 0;
  if (bytes) std::memcpy(&number, bytes->data(), sizeof number);
  return number;
}

std::string recorded_path(const std::string& path, const std::string& top) {
  if (top.empty()) return path;
  if (top == "/") return path.substr(1);
  return path.substr(top.size() + 1);
}

// The path without empty or "." steps, as the Trash records it.
std::string normalized(const std::string& path) {
  std::string clean;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") clean.append("/").append(part);
    start = end + 1;
  }
  return clean;
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Expected<TrashedFile> move_to_trash(const std::string& given, const OpenFiles& in_use,
                                    std::optional<FileIdentity> expected,
                                    const BeforeTrashing& before) {
  using Result = Expected<TrashedFile>;
  if (given.find('\0') != std::string::npos || given.empty() || given.front() != '/') {
    return Result::failure("path not absolute");
  }
  const std::string path = normalized(given);
  std::string name;
  auto parent = open_parent_folder(path, name);
  if (!parent) return Result::failure(parent.error());
  const auto facts = parent->entry_facts(name);
  if (!facts) return Result::failure("No such file or directory");
  if (facts->kind != EntryKind::File) return Result::failure("not a regular file");
  if (expected && facts->identity != *expected) return Result::failure("the file was replaced");
  if (in_use.contains(facts->identity))
    return Result::failure("the file is in use by another process");
  auto trash = trash_for(path, facts->identity.device);
  if (!trash) return Result::failure(trash.error());

  const std::string info_text =
      linux_side::trash_info_text(recorded_path(path, trash->top), now_seconds());
  for (int attempt = 0; attempt < linux_side::kTrashNameTries; ++attempt) {
    const std::string target = linux_side::trash_name(name, attempt, random_number());
    // The info file is written first: it claims the name, so two programs trashing at once never
    // take the same one.
    auto info = trash->info.create_file(target + ".trashinfo");
    if (!info) continue;
    if (auto written = info->write_all(info_text); !written || !info->sync()) {
      trash->info.remove(target + ".trashinfo");
      return Result::failure(written ? "could not write the Trash information" : written.error());
    }
    if (before) {
      if (const Status ready = before(); !ready) {
        trash->info.remove(target + ".trashinfo");
        return Result::failure(ready.error());
      }
    }
    const auto moved = parent->move(name, trash->files, target, false);
    if (moved.result == MoveResult::Moved) {
      trash->files.sync();
      return TrashedFile{trash->folder + "/files/" + target, facts->size};
    }
    trash->info.remove(target + ".trashinfo");
    if (moved.result == MoveResult::CrossDevice) {
      return Result::failure("the Trash is on another file system");
    }
    if (moved.result != MoveResult::TargetExists) return Result::failure(moved.error);
  }
  return Result::failure("no free name in the Trash");
}

std::optional<std::string> home_trash_folder() {
  const auto data_home = linux_side::xdg_folder("XDG_DATA_HOME", "/.local/share");
  if (!data_home) return std::nullopt;
  return *data_home + "/Trash";
}

std::vector<std::string> volume_trash_folders() {
  std::vector<std::string> folders;
  const auto text = linux_side::read_regular_file("/proc/self/mountinfo", 4 << 20);
  if (!text) return folders;
  const std::string user = std::to_string(acting_user());
  const auto home = home_trash_folder();
  for (const std::string& point : linux_side::mount_points_of(*text)) {
    if (is_pseudo_filesystem_folder(point)) continue;
    const std::string top = point == "/" ? "" : point;
    for (const std::string& candidate : {top + "/.Trash-" + user, top + "/.Trash/" + user}) {
      if (home && candidate == *home) continue;
      const auto facts = entry_metadata(candidate);
      if (!facts || facts->kind != EntryKind::Folder || !facts->owned_by_user) continue;
      // .Trash itself must be a folder, not a link someone planted.
      if (candidate.ends_with("/" + user)) {
        const auto shared = entry_metadata(top + "/.Trash");
        if (!shared || shared->kind != EntryKind::Folder) continue;
      }
      folders.push_back(candidate);
    }
  }
  return folders;
}

bool is_trash_folder_name(const std::string& name) {
  return name == ".Trash" || name.starts_with(".Trash-");
}

}  // namespace brivantor::platform
