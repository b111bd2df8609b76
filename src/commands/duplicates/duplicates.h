#pragma once

// Duplicate files: found under chosen folders (progress events, a stop), and acted on without
// ever losing the last copy; and the Trash, which the large-file list uses too.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/duplicates/duplicate_search.h"
#include "commands/duplicates/resolve_groups.h"
#include "core/answer.h"
#include "core/args.h"
#include "core/cancel.h"
#include "core/events.h"

namespace brivantor {

struct DuplicatesRequest {
  std::vector<std::string> roots;       // empty: the home folder
  std::vector<std::string> references;  // files below these are marked "reference"
  std::uint64_t min_size = 1;
  bool same_file_system = true;
  std::size_t workers = 0;
};

// From the command's arguments: roots, references, minSize, sameFileSystem (all optional).
DuplicatesRequest duplicates_request(const Args& args);

CancelSource& process_duplicates_cancel();

// Answers {status, groups: [{size, wasted, files: [{path, size, modified, reference}]}],
// wasted_bytes, unreadable}, written piece by piece; status "completed" or "cancelled".
Answer find_duplicates(const DuplicatesRequest& request, CancelSource& cancel, EventSink& window);
Answer cancel_duplicates(CancelSource& cancel);

// Answers {status: "completed", groups: [{action, files: [{path, outcome, error, error_code}],
// freed}], freed} or {status: "refused", reason}; `error` and `error_code` only on failures, the
// code where a front end words the failure itself ("kept", "own_file", "kept_changed").
Answer resolve_duplicates(const Json& groups, const ResolveHooks& hooks = {});

// Answers {trashed, size, failed: [{path, error, error_code}]}; kept paths and the program's own
// files are refused, each with its code.
Answer move_to_trash(const std::vector<std::string>& paths);

// Whether `path` lies in one of `folders` (or is one), by whole names.
bool lies_in(const std::string& path, const std::vector<std::string>& folders);

}  // namespace brivantor
