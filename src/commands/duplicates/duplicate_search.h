#pragma once

// The search itself, in stages that each read as little as they can: files grouped by size, one
// file per identity (hard links and roots met twice count once); then a sample of each file
// still grouped (head and tail blocks); then the whole content of those still matched. Reading
// is spread over the processors, in the order of the files on disk.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/duplicates/duplicate_walk.h"

namespace brivantor {

struct FoundCopy {
  std::string path;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
};

struct DuplicateGroup {
  std::uint64_t size = 0;
  std::vector<FoundCopy> files;  // by path
  std::uint64_t wasted() const { return files.empty() ? 0 : size * (files.size() - 1); }
};

struct DuplicateSearch {
  std::vector<DuplicateGroup> groups;  // largest waste first
  std::uint64_t unreadable = 0;
  bool cancelled = false;
  // A root that could not be opened or listed, and the system's words.
  std::optional<std::pair<std::string, std::string>> failed_root;
};

struct DuplicateSearchHooks {
  std::function<bool()> cancelled;
  // The stage ("walk", "size", "sample", "content"), files and bytes gone through in it.
  std::function<void(std::string_view, std::uint64_t, std::uint64_t)> progress;
};

DuplicateSearch find_duplicate_groups(const DuplicateWalkSettings& settings,
                                      const DuplicateSearchHooks& hooks);

// Groups of at least two among `count` items, where `same(a, b)` tells two neighbours apart
// once the items are sorted: [begin, end) of each run.
std::vector<std::pair<std::size_t, std::size_t>> runs_of_two_or_more(
    std::size_t count, const std::function<bool(std::size_t, std::size_t)>& same);

// The order in which groups are answered: most wasted bytes first, then larger files, then by
// the first path.
bool answered_before(const DuplicateGroup& a, const DuplicateGroup& b);

}  // namespace brivantor
