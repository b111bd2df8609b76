#pragma once

// The files a cleaning scan lists, held compactly: every path in one arena of large blocks and
// the numbers packed in a fixed record, so a scan of a million files costs little more than its
// path bytes. The JSON text of the list is written straight from here.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_out.h"
#include "core/packed_file.h"
#include "core/text_arena.h"

namespace brivantor::cleaning {

class CleanableRecords {
 public:
  // `cleaner` is the row that takes the file ("chromium.cache"; the category key where the
  // categories keep their folder lists).
  void add(std::string_view path_text, std::uint64_t size, std::string_view category,
           std::string_view cleaner, std::int64_t modified_seconds,
           std::uint32_t modified_nanoseconds);
  std::size_t size() const { return records_.size(); }

  // The CleanableFile records as a JSON array, in the order they were added.
  void write_json(JsonOut& out) const;
  Json to_json() const;

 private:
  // Records of one row follow each other, so a category and a row are named once per run.
  struct CategoryRun {
    std::size_t first;
    std::string key;
    std::string cleaner;
  };

  template <typename Visit>
  void for_each(Visit&& visit) const;

  std::deque<PackedFile> records_;
  std::vector<CategoryRun> runs_;
  TextArena paths_;
};

}  // namespace brivantor::cleaning
