#pragma once

// The folders each cleaning category looks in, rebuilt at every call. A folder whose variable is
// unset is simply absent. The builders are pure; the get_* functions read the environment.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

namespace brivantor::cleaning {

using platform::UserFolder;

// Below LOCALAPPDATA where it comes from the environment (the Windows layout).
inline constexpr std::array<std::string_view, 6> kNamedBrowserCaches{
    "Google/Chrome/User Data/Default/Cache",
    "Google/Chrome/User Data/Default/Code Cache",
    "Microsoft/Edge/User Data/Default/Cache",
    "Microsoft/Edge/User Data/Default/Code Cache",
    "BraveSoftware/Brave-Browser/User Data/Default/Cache",
    "BraveSoftware/Brave-Browser/User Data/Default/Code Cache",
};
inline constexpr std::string_view kNamedFirefoxProfiles = "Mozilla/Firefox/Profiles";
inline constexpr std::string_view kNamedLogs = "Logs";

// Below this system's cache home: these browsers keep their caches there, apart from the profile.
inline constexpr std::array<std::string_view, 8> kOwnBrowserCaches{
    "google-chrome/Default/Cache",
    "google-chrome/Default/Code Cache",
    "chromium/Default/Cache",
    "chromium/Default/Code Cache",
    "microsoft-edge/Default/Cache",
    "microsoft-edge/Default/Code Cache",
    "BraveSoftware/Brave-Browser/Default/Cache",
    "BraveSoftware/Brave-Browser/Default/Code Cache",
};
inline constexpr std::string_view kOwnFirefoxProfiles = "mozilla/firefox";

inline constexpr std::array<std::string_view, 3> kFirefoxProfileCaches{"cache2", "jumpListCache",
                                                                       "startupCache"};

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
// The temp folder where programs still at work keep their files ($TMPDIR, else /tmp, when TEMP
// is not set; on Windows the TEMP folder); none otherwise.
std::optional<std::string> shared_temp_folder();
std::vector<std::string> get_log_dirs();
std::vector<std::string> get_app_cache_dirs();
std::vector<std::string> get_browser_cache_dirs();

}  // namespace brivantor::cleaning
