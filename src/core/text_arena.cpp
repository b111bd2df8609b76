#include "core/text_arena.h"

#include <algorithm>
#include <cstring>

namespace brivantor {
namespace {
constexpr std::size_t kBlockBytes = 1 << 20;
}

std::string_view TextArena::keep(std::string_view text) {
  if (text.size() > block_left_) {
    // A text longer than a block (a path in a deep tree) gets a block of its own.
    const std::size_t bytes = std::max(kBlockBytes, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    block_at_ = blocks_.back().get();
    block_left_ = bytes;
  }
  char* at = block_at_;
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  block_at_ += text.size();
  block_left_ -= text.size();
  return {at, text.size()};
}

}  // namespace brivantor
