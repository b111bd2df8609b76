#include "commands/own_files/own_files.h"

#include <algorithm>
#include <optional>

#include "platform/cache_files.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/path_separator.h"
#include "platform/regular_file.h"
#include "platform/trash.h"
#include "platform/user_records.h"

namespace brivantor {
namespace {

using platform::FileIdentity;
using platform::is_path_separator;

// Where the program keeps what it writes: settings, keep list and allowed list; history; caches
// and clean-verdict records; the page's storage; the quarantine and the signatures; and the
// Trash, whose info files and files belong together.
std::vector<std::string> own_folder_paths() {
  std::vector<std::optional<std::string>> folders = {
      platform::program_config_folder(), platform::program_state_folder(),
      platform::program_cache_folder(),  platform::home_trash_folder(),
      platform::recycle_bin_folder(),
  };
  if (const auto data = platform::local_app_data_folder()) {
    for (const char* name : {"Brivantor", "brivantor"})
      folders.push_back(*data + platform::kPathSeparator + name);
  }
  std::vector<std::string> paths;
  for (auto& folder : folders)
    if (folder) paths.push_back(std::move(*folder));
  return paths;
}

std::optional<FileIdentity> folder_identity(const std::string& path) {
  const auto facts = platform::target_metadata(path);
  if (!facts || facts->kind != platform::EntryKind::Folder) return std::nullopt;
  return facts->identity;
}

// The folder that holds the last name of `path`; nothing for a root or a bare name.
std::optional<std::string> parent_of(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && is_path_separator(path[end - 1])) --end;
  std::size_t at = end;
  while (at > 0 && !is_path_separator(path[at - 1])) --at;
  if (at == 0 || at == end) return std::nullopt;
  std::string parent = path.substr(0, at - 1);
  if (parent.empty() || parent.back() == ':') parent.push_back(platform::kPathSeparator);
  return parent;
}

// `real` and every folder above it, from the root down.
std::vector<std::string> folders_down_to(const std::string& real) {
  std::vector<std::string> down;
  for (std::optional<std::string> at = real; at; at = parent_of(*at)) down.push_back(*at);
  std::reverse(down.begin(), down.end());
  return down;
}

std::string last_name(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && is_path_separator(path[end - 1])) --end;
  std::size_t at = end;
  while (at > 0 && !is_path_separator(path[at - 1])) --at;
  return path.substr(at, end - at);
}

}  // namespace

std::vector<PathStep> real_steps(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return {};
  const auto parent = parent_of(path);
  const auto real_parent = platform::resolve_path(parent ? *parent : path);
  if (!real_parent) return {};
  std::vector<PathStep> steps;
  for (const std::string& folder : folders_down_to(*real_parent)) {
    const auto identity = folder_identity(folder);
    if (!identity) return {};
    steps.push_back({last_name(folder), *identity});
  }
  if (!parent) return steps;
  const auto itself = platform::entry_metadata(path);
  if (itself && itself->kind == platform::EntryKind::Folder)
    steps.push_back({last_name(path), itself->identity});
  return steps;
}

bool lies_in_own_place(const std::vector<PathStep>& steps, const std::vector<FileIdentity>& own) {
  for (std::size_t at = 0; at < steps.size(); ++at) {
    if (std::find(own.begin(), own.end(), steps[at].identity) != own.end()) return true;
    // A Trash sits at the top of a file system: right below the root or below a mount point.
    if (at >= 1 && platform::is_trash_folder_name(steps[at].name) &&
        (at == 1 || steps[at - 1].identity.device != steps[at - 2].identity.device)) {
      return true;
    }
  }
  return false;
}

OwnPlaces OwnPlaces::gather() {
  std::vector<FileIdentity> folders;
  for (const std::string& path : own_folder_paths()) {
    if (const auto identity = folder_identity(path)) folders.push_back(*identity);
  }
  return OwnPlaces(std::move(folders));
}

bool OwnPlaces::holds(const std::string& path) const {
  return lies_in_own_place(real_steps(path), folders_);
}

bool OwnPlaces::is_own_folder(FileIdentity folder) const {
  return std::find(folders_.begin(), folders_.end(), folder) != folders_.end();
}

bool is_program_own(const std::string& path) { return OwnPlaces::gather().holds(path); }

}  // namespace brivantor
