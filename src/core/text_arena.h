#pragma once

// Texts kept side by side in large blocks, for lists of a million paths that would otherwise cost
// one heap allocation (and its header) each. A kept text stays put until the arena goes.

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace brivantor {

class TextArena {
 public:
  TextArena() = default;
  // A moved-from arena starts afresh rather than writing into the blocks it gave away.
  TextArena(TextArena&& other) noexcept { *this = std::move(other); }
  TextArena& operator=(TextArena&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    block_left_ = std::exchange(other.block_left_, 0);
    block_at_ = std::exchange(other.block_at_, nullptr);
    other.blocks_.clear();
    return *this;
  }

  // A copy of `text` that lives as long as the arena.
  std::string_view keep(std::string_view text);

  // Takes over the texts `other` kept, which then live as long as this arena; `other` starts
  // afresh.
  void adopt(TextArena&& other) {
    for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
    other = TextArena();
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_left_ = 0;
  char* block_at_ = nullptr;
};

}  // namespace brivantor
