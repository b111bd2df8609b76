#include <algorithm>

#include "platform/content_file.h"

namespace brivantor::platform {

void read_blocks_one_by_one(std::span<BlockRead> reads) {
  for (BlockRead& read : reads) {
    read.read = false;
    if (read.folder == nullptr) continue;
    const auto file = read.folder->open_file(read.name, read.identity);
    if (!file || file->size() != read.size) continue;
    read.modified_seconds = file->modified_seconds();
    read.modified_nanoseconds = file->modified_nanoseconds();
    bool whole = true;
    char* into = read.buffer;
    for (std::size_t b = 0; b < std::min(read.block_count, read.blocks.size()) && whole; ++b) {
      const auto got = file->read_at(read.blocks[b].offset, into, read.blocks[b].length);
      whole = got && *got == read.blocks[b].length;
      into += read.blocks[b].length;
    }
    read.read = whole;
  }
}

}  // namespace brivantor::platform
