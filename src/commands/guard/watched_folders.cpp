#include "commands/guard/watched_folders.h"

#include <algorithm>

namespace brivantor {

bool WatchedFolders::arm(WatchedFolder& folder) {
  auto added = watch_.add(folder.chosen);
  if (!added) return false;
  folder.watching = *added;
  return true;
}

std::vector<std::string> WatchedFolders::choose(const std::vector<std::string>& chosen) {
  std::vector<WatchedFolder> kept;
  std::vector<std::string> dropped;
  for (auto& folder : folders_) {
    if (std::find(chosen.begin(), chosen.end(), folder.chosen) != chosen.end()) {
      kept.push_back(folder);
    } else if (folder.watching) {
      dropped.push_back(*folder.watching);
    }
  }
  // Two chosen paths may lead to one folder: its watch stays while one of them is kept.
  for (const auto& real : dropped) {
    const bool still = std::any_of(kept.begin(), kept.end(), [&](const WatchedFolder& folder) {
      return folder.watching == real;
    });
    if (!still) watch_.remove(real);
  }
  std::vector<std::string> armed;
  for (const auto& path : chosen) {
    const bool known = std::any_of(kept.begin(), kept.end(), [&](const WatchedFolder& folder) {
      return folder.chosen == path;
    });
    if (known) continue;
    WatchedFolder folder{path, std::nullopt};
    if (arm(folder)) armed.push_back(*folder.watching);
    kept.push_back(std::move(folder));
  }
  folders_ = std::move(kept);
  return armed;
}

void WatchedFolders::lost(const std::string& real) {
  for (auto& folder : folders_) {
    if (folder.watching == real) folder.watching.reset();
  }
}

std::vector<std::string> WatchedFolders::retry() {
  std::vector<std::string> armed;
  for (auto& folder : folders_) {
    if (!folder.watching && arm(folder)) armed.push_back(*folder.watching);
  }
  return armed;
}

bool WatchedFolders::any_waiting() const {
  return std::any_of(folders_.begin(), folders_.end(),
                     [](const WatchedFolder& folder) { return !folder.watching; });
}

bool WatchedFolders::is_watched(const std::string& real) const {
  return std::any_of(folders_.begin(), folders_.end(),
                     [&](const WatchedFolder& folder) { return folder.watching == real; });
}

}  // namespace brivantor
