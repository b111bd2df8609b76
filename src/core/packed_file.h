#pragma once

// One listed file in a long list, packed in 32 bytes: its path kept in a TextArena, its size and
// the modification time the answer shows.

#include <cstdint>
#include <string_view>

#include "core/text_arena.h"

namespace brivantor {

struct PackedFile {
  const char* path_start;
  std::uint64_t size;
  std::int64_t modified_seconds;
  std::uint32_t path_length;
  std::uint32_t modified_nanoseconds;

  std::string_view path() const { return {path_start, path_length}; }
};
static_assert(sizeof(PackedFile) == 32, "a listed file costs its path bytes plus 32");

// `path` is copied into `paths`, which must outlive the record.
inline PackedFile pack_file(TextArena& paths, std::string_view path, std::uint64_t size,
                            std::int64_t modified_seconds, std::uint32_t modified_nanoseconds) {
  return {paths.keep(path).data(), size, modified_seconds, static_cast<std::uint32_t>(path.size()),
          modified_nanoseconds};
}

}  // namespace brivantor
