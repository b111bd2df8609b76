#include "commands/cleaner/cleaner_folders.h"

#include "fs/folder_walk.h"
#include "platform/folder_listing.h"

namespace brivantor::cleaning {
namespace {

std::vector<std::string> profile_folders(const std::string& parent) {
  std::vector<std::string> profiles;
  const auto folder = platform::Folder::open(parent);
  if (!folder) return profiles;
  folder->list(platform::ListDetail::FileMetadata, [&](const platform::FolderEntry& entry) {
    if (entry.kind == platform::EntryKind::Folder)
      profiles.push_back(join_path(parent, entry.name));
    return true;
  });
  return profiles;
}

}  // namespace

std::vector<std::string> temp_dirs(const std::optional<UserFolder>& temp) {
  if (!temp) return {};
  return {temp->path};
}

std::vector<std::string> log_dirs(const std::optional<UserFolder>& local,
                                  const std::optional<std::string>& state_home) {
  if (local && local->from_environment) return {join_path(local->path, std::string(kNamedLogs))};
  if (local && state_home) return {*state_home};
  return {};
}

std::vector<std::string> app_cache_dirs(const std::optional<UserFolder>& roaming,
                                        const std::optional<UserFolder>& local) {
  std::vector<std::string> dirs;
  if (roaming) dirs.push_back(roaming->path);
  if (local) dirs.push_back(local->path);
  return dirs;
}

std::optional<std::string> firefox_profiles_folder(const std::optional<UserFolder>& local) {
  if (!local) return std::nullopt;
  return join_path(local->path, std::string(local->from_environment ? kNamedFirefoxProfiles
                                                                    : kOwnFirefoxProfiles));
}

std::vector<std::string> browser_cache_dirs(const std::optional<UserFolder>& local,
                                            const std::vector<std::string>& firefox_profiles) {
  std::vector<std::string> dirs;
  if (!local) return dirs;
  if (local->from_environment) {
    for (const auto below : kNamedBrowserCaches)
      dirs.push_back(join_path(local->path, std::string(below)));
  } else {
    for (const auto below : kOwnBrowserCaches)
      dirs.push_back(join_path(local->path, std::string(below)));
  }
  for (const std::string& profile : firefox_profiles) {
    for (const auto cache : kFirefoxProfileCaches)
      dirs.push_back(join_path(profile, std::string(cache)));
  }
  return dirs;
}

std::vector<std::string> get_temp_dirs() { return temp_dirs(platform::temp_folder()); }

std::optional<std::string> shared_temp_folder() {
  const auto temp = platform::temp_folder();
  if (!temp || !temp->keeps_recent_files) return std::nullopt;
  return temp->path;
}

std::vector<std::string> get_log_dirs() {
  return log_dirs(platform::local_data_folder(), platform::state_folder());
}

std::vector<std::string> get_app_cache_dirs() {
  return app_cache_dirs(platform::roaming_data_folder(), platform::local_data_folder());
}

std::vector<std::string> get_browser_cache_dirs() {
  const auto local = platform::local_data_folder();
  const auto profiles = firefox_profiles_folder(local);
  return browser_cache_dirs(local,
                            profiles ? profile_folders(*profiles) : std::vector<std::string>{});
}

}  // namespace brivantor::cleaning
