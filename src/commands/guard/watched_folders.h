#pragma once

// The chosen folders and what is watched for each. A folder removed, moved away or swapped is
// no longer watched: its chosen path waits until a folder exists there again, is then watched
// anew and looked through once, since files may have arrived meanwhile.

#include <string>
#include <vector>

#include "commands/guard/guard_status.h"
#include "platform/watch.h"

namespace brivantor {

class WatchedFolders {
 public:
  explicit WatchedFolders(platform::FolderWatch& watch) : watch_(watch) {}

  // Watches each of `chosen`, keeping those watched already; one that cannot be watched now
  // waits. Answers the folders watched anew.
  std::vector<std::string> choose(const std::vector<std::string>& chosen);
  // The watched folder `real` went away (the watch told): whoever chose it waits.
  void lost(const std::string& real);
  // Tries the waiting folders again; answers the folders watched anew.
  std::vector<std::string> retry();

  bool any_waiting() const;
  bool is_watched(const std::string& real) const;
  const std::vector<WatchedFolder>& state() const { return folders_; }

 private:
  bool arm(WatchedFolder& folder);

  platform::FolderWatch& watch_;
  std::vector<WatchedFolder> folders_;
};

}  // namespace brivantor
