#pragma once

// Acting on duplicate groups without ever losing the last copy. A request is refused as a whole
// when any group names no copy that stays, when a copy that stays is gone, or when a file kept in
// one group is acted on in another. Each file is then compared byte for byte with the copy that
// stays, just before acting: one that differs is left alone. A file replaced by a link gets the
// link under a temporary name beside it first, renamed over it after, so an interruption leaves
// both names with their content.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/duplicates/resolve_request.h"
#include "core/expected.h"
#include "platform/files.h"

namespace brivantor {

// Outcomes are codes for the front ends to tell apart; `error` is the system's words for people.
struct FileOutcome {
  std::string path;
  std::string outcome;  // "trashed", "deleted", "linked", "changed", "same_file", "failed"
  std::string error;
  std::uint64_t freed = 0;
};

struct GroupOutcome {
  ResolveAction action = ResolveAction::Trash;
  std::vector<FileOutcome> files;
};

// Called between making the link and renaming it over the file; false stops there, as a crash
// would (for tests).
using AfterLink = std::function<bool(const std::string& temporary_name)>;

// Why the request may not run, if it may not.
Status check_request(const std::vector<ResolveGroup>& groups);

std::vector<GroupOutcome> resolve_groups(const std::vector<ResolveGroup>& groups,
                                         const platform::OpenFiles& in_use,
                                         const AfterLink& after_link = {});

}  // namespace brivantor
