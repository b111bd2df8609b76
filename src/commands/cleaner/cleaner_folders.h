#pragma once

// The folders each cleaning category looks in, rebuilt at every call. A folder whose variable is
// unset is simply absent. The builders are pure; the get_* functions read the environment.

#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"

namespace brivantor::cleaning {

using platform::UserFolder;

std::vector<std::string> temp_dirs(const std::optional<UserFolder>& temp);
// LOCALAPPDATA's "Logs" folder; where LOCALAPPDATA is this system's cache home, the state home.
std::vector<std::string> log_dirs(const std::optional<UserFolder>& local,
                                  const std::optional<std::string>& state_home);
std::vector<std::string> app_cache_dirs(const std::optional<UserFolder>& roaming,
                                        const std::optional<UserFolder>& local);

// The folder that holds one subfolder per Firefox profile's caches.
std::optional<std::string> firefox_profiles_folder(const std::optional<UserFolder>& local);

// The fixed browser cache folders, then cache2, jumpListCache and startupCache of each profile.
std::vector<std::string> browser_cache_dirs(const std::optional<UserFolder>& local,
                                            const std::vector<std::string>& firefox_profiles);

std::vector<std::string> get_temp_dirs();
std::vector<std::string> get_log_dirs();
std::vector<std::string> get_app_cache_dirs();
std::vector<std::string> get_browser_cache_dirs();

}  // namespace brivantor::cleaning
