#pragma once

// What a duplicate search reads of a file: a sample (the head and tail blocks, which is the whole
// of a small file) and then, for files still matched, the whole content, each as XXH3-128.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/content_file.h"

namespace brivantor {

struct ContentHash {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const ContentHash&) const = default;
  auto operator<=>(const ContentHash&) const = default;
};

// A file no larger than this is read whole at the first look: its sample is its content. One read
// of a few pages costs less than two reads for the head and the tail and, when they match, a
// second opening to read the rest.
inline constexpr std::uint64_t kSampleBlock = 4096;
inline constexpr std::uint64_t kWholeAtFirstLook = 4 * kSampleBlock;

// Sets the blocks that the first look reads of a file of `read.size` bytes: the whole file when
// small, else its first and its last block.
void plan_sample(platform::BlockRead& read);

// The first look's hash, of the blocks `read` holds.
ContentHash sample_hash(const platform::BlockRead& read);

// The whole content; nothing on a read error, or when `stop` asks between two blocks.
std::optional<ContentHash> full_hash(const platform::ContentFile& file,
                                     const std::function<bool()>& stop = {});

}  // namespace brivantor
