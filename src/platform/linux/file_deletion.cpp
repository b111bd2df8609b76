#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/linux/path_without_links.h"
#include "platform/linux/stat_entry.h"

namespace brivantor::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string system_error_text(int code) { return std::generic_category().message(code); }

FolderEntry entry_of(std::string name, const struct stat& info) {
  FolderEntry entry;
  entry.name = std::move(name);
  linux_side::fill_metadata(entry, info);
  return entry;
}

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::string child_path(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

struct NamedEntry {
  std::string name;
  unsigned char type;
};

// The whole listing is read before anything in the folder is removed, so that removals cannot
// disturb the listing itself.
std::vector<NamedEntry> list_names(int folder) {
  std::vector<NamedEntry> names;
  const int stream_handle = ::openat(folder, ".", kFolderFlags);
  if (stream_handle < 0) return names;
  DIR* stream = fdopendir(stream_handle);
  if (stream == nullptr) {
    ::close(stream_handle);
    return names;
  }
  while (dirent* raw = readdir(stream)) {
    const char* name = raw->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    names.push_back({name, raw->d_type});
  }
  closedir(stream);
  return names;
}

void sweep_folder(int folder, const std::string& folder_path, const SweepRules& rules,
                  const OpenFiles& in_use, SweepTally& tally) {
  const bool marked = rules.mark_folder ? rules.mark_folder(folder_path) : false;
  for (const NamedEntry& named : list_names(folder)) {
    const std::string path = child_path(folder_path, named.name);
    struct stat info {};
    bool is_folder = named.type == DT_DIR;
    if (!is_folder) {
      if (fstatat(folder, named.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      is_folder = S_ISDIR(info.st_mode);
    }
    if (is_folder) {
      const int child = ::openat(folder, named.name.c_str(), kFolderFlags);
      if (child < 0) continue;
      sweep_folder(child, path, rules, in_use, tally);
      ::close(child);
      if (rules.remove_emptied_folders) unlinkat(folder, named.name.c_str(), AT_REMOVEDIR);
      continue;
    }
    const FolderEntry entry = entry_of(named.name, info);
    if (entry.kind == EntryKind::Other) continue;
    if (!rules.select(path, entry, marked)) continue;
    if (entry.kind == EntryKind::File && in_use.contains(identity_of(info))) continue;
    // Unlinking never follows a link, and the parent is the folder that was listed.
    if (unlinkat(folder, named.name.c_str(), 0) != 0) continue;
    ++tally.files;
    tally.bytes += entry.size;
  }
}

}  // namespace

std::optional<FolderEntry> entry_metadata(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  const auto slash = path.find_last_of('/');
  return entry_of(slash == std::string::npos ? path : path.substr(slash + 1), info);
}

PathDeletion delete_named_file(const std::string& path, const OpenFiles& in_use) {
  PathDeletion outcome;
  const auto parent = linux_side::ParentFolder::open(path);
  if (!parent.ok()) {
    outcome.metadata_failed = true;
    outcome.error = parent.stopped_at_link() ? "a folder of the path is a symbolic link"
                                             : system_error_text(parent.error());
    return outcome;
  }
  struct stat own {};
  const char* name = parent.name().empty() ? "." : parent.name().c_str();
  if (fstatat(parent.handle(), name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
    outcome.metadata_failed = true;
    outcome.error = system_error_text(errno);
    return outcome;
  }
  if (S_ISDIR(own.st_mode)) {
    outcome.error = system_error_text(EISDIR);
    return outcome;
  }
  if (S_ISLNK(own.st_mode)) {
    outcome.error = "a symbolic link, not a regular file";
    return outcome;
  }
  if (!S_ISREG(own.st_mode)) {
    outcome.error = "not a regular file";
    return outcome;
  }
  if (in_use.contains(identity_of(own))) {
    outcome.error = "the file is in use by another process";
    return outcome;
  }
  // Unlinking never follows a link, and the parent is the folder that was checked.
  if (unlinkat(parent.handle(), name, 0) != 0) {
    outcome.error = system_error_text(errno);
    return outcome;
  }
  // A file with other names keeps its data: removing one name frees nothing.
  const bool last_name = own.st_nlink <= 1;
  outcome.deleted = DeletedFile{last_name ? static_cast<std::uint64_t>(own.st_size) : 0};
  return outcome;
}

void sweep_tree(const std::string& root, const SweepRules& rules, const OpenFiles& in_use,
                SweepTally& tally) {
  const int folder = ::open(root.c_str(), kFolderFlags);
  if (folder < 0) return;
  sweep_folder(folder, root, rules, in_use, tally);
  ::close(folder);
}

}  // namespace brivantor::platform
