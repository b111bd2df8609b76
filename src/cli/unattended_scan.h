#pragma once

// What `scan --quarantine` (the command scheduled scans run) does with its finds: it sets aside
// only what is certain, each file checked to be the very one scanned; doubtful finds and files of
// installed packages are left in place and said, and a scheduled run's closing notice tells it all.

#include <optional>
#include <string>
#include <vector>

#include "cli/quarantine_command.h"
#include "commands/guard/notices.h"
#include "core/json.h"

namespace brivantor::cli {

struct LeftFind {
  std::string path;  // as records write it
  std::string threat;
  std::optional<std::string> package;  // none: a doubtful (heuristic) find
};

struct SetAsidePlan {
  Finds certain;
  std::vector<LeftFind> left;
};

SetAsidePlan plan_set_aside(const Json& records);

// "PATH: THREAT left in place, not quarantined", one line per find (the report said why).
std::vector<std::string> left_in_place_lines(const std::vector<LeftFind>& left);

// Kept for the notice that ends a scheduled run (tell_scheduled_result).
void keep_scheduled_finds(const SetAsidePlan& plan, const Json& moved);
std::optional<ScheduledFinds> kept_scheduled_finds();

}  // namespace brivantor::cli
