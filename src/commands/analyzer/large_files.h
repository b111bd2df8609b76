#pragma once

// The large-file finder of the home folder and the deletion of files chosen by the user.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/analyzer/large_file_records.h"
#include "core/answer.h"
#include "core/events.h"
#include "core/json.h"

namespace brivantor {

// The home walk's depth: the home folder is depth 0, its entries 1; entries down to 4 are visited.
constexpr int kHomeWalkDepth = 4;

struct LargeFile {
  std::string path;
  std::uint64_t size = 0;
  double size_mb = 0;
  std::string modified;
};

Json to_json(const LargeFile& file);

double size_in_megabytes(std::uint64_t size);

struct ShownTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

// The time a listed file shows: the whole second of the last write, or the current time for a
// file dated before 1970.
ShownTime large_file_modified(std::int64_t seconds, std::int64_t now_seconds,
                              std::uint32_t now_nanoseconds);

// The `limit` largest files of the home tree, largest first (equals in walk order), down to
// `max_depth` (the home walk's depth unless told otherwise); progress events go to `window` only
// when it is given.
std::optional<LargeFileRecords> find_large_file_records(std::uint32_t limit, EventSink* window,
                                                        int max_depth = kHomeWalkDepth);
// Both finder commands, answering with the JSON text written straight from the records.
Answer find_large_files(std::uint32_t limit, EventSink* window, int max_depth = kHomeWalkDepth);

// The walk depth of a command's optional `depth` argument: levels of entries below the home
// folder, the home walk's when absent.
int large_file_depth(std::optional<std::uint32_t> depth);

// A path the deletion left in place, and why.
struct DeletionFailure {
  std::string path;
  std::string error;
};

struct DeletionTally {
  std::uint32_t deleted = 0;
  std::uint64_t freed = 0;
  // In the order asked; every other path asked was deleted.
  std::vector<DeletionFailure> failed;
};

DeletionTally delete_files(const std::vector<std::string>& paths);
Json to_json(const DeletionTally& tally);

}  // namespace brivantor
