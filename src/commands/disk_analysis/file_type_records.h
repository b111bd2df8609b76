#pragma once

// Files counted per extension, held compactly: the extensions in one arena, a fixed record each,
// found again through a table of record numbers. A tree with a million distinct extensions costs
// little more than their bytes, and the JSON object of the distribution is written straight
// from here.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_out.h"
#include "core/text_arena.h"

namespace brivantor {

struct FileTypeStats {
  std::string extension;
  std::uint32_t count = 0;
  std::uint64_t total_size = 0;
  double percentage = 0;
};

Json to_json(const FileTypeStats& stats);

// A member's share of the sum of all members' sizes; not a number when that sum is 0.
double share_percentage(std::uint64_t size, std::uint64_t sum);

class FileTypeRecords {
 public:
  // Counts one file of `size` bytes under `extension`.
  void add(std::string_view extension, std::uint64_t size);
  std::size_t size() const { return records_.size(); }

  bool contains(std::string_view extension) const;
  // Throws std::out_of_range for an extension never counted, as a map would.
  FileTypeStats at(std::string_view extension) const;
  // Every extension with its figures, in byte order of the extensions.
  std::vector<FileTypeStats> listed() const;

  // The distribution as a JSON object keyed by extension, in byte order of the extensions.
  void write_json(JsonOut& out) const;
  Json to_json() const;

 private:
  struct Record {
    const char* extension;
    std::uint32_t extension_length;
    std::uint32_t count;
    std::uint64_t total_size;

    std::string_view text() const { return {extension, extension_length}; }
  };

  // The slot that holds `extension`'s record number, or the free slot where it belongs.
  std::size_t slot_of(std::string_view extension) const;
  void grow_table();
  std::vector<const Record*> in_byte_order() const;
  FileTypeStats stats_of(const Record& record) const;

  std::deque<Record> records_;
  std::vector<std::uint32_t> slots_;  // record number + 1, 0 when free; a power of two long
  std::uint64_t size_sum_ = 0;
  TextArena extensions_;
};

}  // namespace brivantor
