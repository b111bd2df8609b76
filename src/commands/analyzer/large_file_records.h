#pragma once

// The files a large-file finder lists, held compactly: every path in one arena and the numbers
// packed in a fixed record. The JSON text of the list is written straight from here.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string_view>

#include "core/json.h"
#include "core/json_out.h"
#include "core/packed_file.h"
#include "core/text_arena.h"

namespace brivantor {

class LargeFileRecords {
 public:
  // Keeps at most the `limit` largest of the files added (none for 0).
  explicit LargeFileRecords(std::uint32_t limit) : limit_(limit) {}

  // `modified_*`: the time the answer shows for the file.
  void add(std::string_view path_text, std::uint64_t size, std::int64_t modified_seconds,
           std::uint32_t modified_nanoseconds);
  // Files kept so far, never more than the limit.
  std::size_t size() const { return std::min<std::size_t>(records_.size(), limit_); }

  // Sorts by size, largest first, keeping the order of arrival among equals, and keeps the first
  // `limit`.
  void rank();

  // Folders and entries the search could not read: the records say nothing of what is in them.
  void count_unreadable() { ++unreadable_; }
  std::uint64_t unreadable() const { return unreadable_; }

  // The LargeFile records as a JSON array.
  void write_json(JsonOut& out) const;
  Json to_json() const;

 private:
  // Ranks and drops what lies beyond the limit, with the paths only the dropped files held.
  void compact();

  std::uint32_t limit_;
  std::deque<PackedFile> records_;  // in order of arrival until ranked
  TextArena paths_;
  std::uint64_t unreadable_ = 0;
};

}  // namespace brivantor
