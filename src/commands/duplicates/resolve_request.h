#pragma once

// A request to act on duplicate groups, read from its JSON form: per group the files to act on,
// the copies that stay, and what to do. Reading it checks shape only; whether it is safe is
// `check_request`'s job, against the files as they are now.

#include <string>
#include <vector>

#include "core/expected.h"
#include "core/json.h"

namespace brivantor {

enum class ResolveAction { Trash, Delete, Hardlink };

struct ResolveGroup {
  std::vector<std::string> files;  // to act on, as file bytes
  std::vector<std::string> keep;   // the copies that stay; the first is compared with
  ResolveAction action = ResolveAction::Trash;
};

// `{"files": [...], "keep": [...], "action": "trash" | "delete" | "hardlink"}` per group; paths
// as answers write them. The error names the first group that does not read.
Expected<std::vector<ResolveGroup>> read_resolve_request(const Json& groups);

std::string_view action_name(ResolveAction action);

}  // namespace brivantor
