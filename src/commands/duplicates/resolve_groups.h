#pragma once

// Acting on duplicate groups without ever losing the last copy. A request is refused as a whole
// when any group names no copy that stays, when a copy that stays is gone, or when a file kept in
// one group is acted on in another. Each file is then compared byte for byte with the copy that
// stays, just before acting: one that differs is left alone. Right before each removal, rename or
// link, the copy that stays must still be the file compared (same identity, size and time, still
// named): when it is not, the rest of its group is left alone. A file replaced by a link gets the
// link under a temporary name beside it first, renamed over it after, so an interruption leaves
// both names with their content; a later run removes such a name once it is provably that link.
// The program's own files are never acted on, nor linked to.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/duplicates/resolve_request.h"
#include "commands/own_files/own_files.h"
#include "core/expected.h"
#include "platform/files.h"

namespace brivantor {

// Outcomes are codes for the front ends to tell apart; `error` is the system's words for people,
// and `code` the error code's name where a front end words the failure itself.
struct FileOutcome {
  std::string path;
  std::string outcome;  // "trashed", "deleted", "linked", "changed", "same_file", "failed"
  std::string error;
  std::uint64_t freed = 0;
  std::string code;
};

struct GroupOutcome {
  ResolveAction action = ResolveAction::Trash;
  std::vector<FileOutcome> files;
};

// Steps of the work where tests put what another process could do at the worst moment.
struct ResolveHooks {
  // After a file was found the same as the copy that stays, before anything is done to it.
  std::function<void(const std::string& path)> compared;
  // Between making the link and renaming it over the file; false stops there, as a crash would.
  std::function<bool(const std::string& temporary_name)> after_link;
};

// Why the request may not run, if it may not.
Status check_request(const std::vector<ResolveGroup>& groups);

std::vector<GroupOutcome> resolve_groups(const std::vector<ResolveGroup>& groups,
                                         const platform::OpenFiles& in_use, const OwnPlaces& own,
                                         const ResolveHooks& hooks = {});

}  // namespace brivantor
