#pragma once

// The junk search of a folder tree: caches, logs, temporary and thumbnail files and the trash,
// listed with per-category totals. It deletes nothing and never fails.

#include <optional>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/json.h"

namespace brivantor {

// The start folders of the passes of one search, in walk order.
struct JunkPlaces {
  std::vector<std::string> cache_folders;
  std::vector<std::string> log_folders;
  std::string root;
  std::optional<std::string> trash_folder;
};

// The places of a search of `root`; `trash_folder` is the user's trash, when there is one.
JunkPlaces junk_places(const std::string& root, std::optional<std::string> trash_folder);

// The files of the user's recycle bin, whether or not it exists.
std::optional<std::string> trash_files_folder();

// The JunkScanResult of a search of `places`, sending "junk-scan-progress" to `window`. Each
// folder or entry that could not be read adds one to `unreadable`, when given: the result says
// nothing of what is in them. A place that is not there is no folder left unread.
Json scan_for_junk(const JunkPlaces& places, EventSink& window,
                   std::uint64_t* unreadable = nullptr);

}  // namespace brivantor
