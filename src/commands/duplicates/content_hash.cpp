#include "commands/duplicates/content_hash.h"

#include <memory>
#include <vector>

// Header-only use of xxHash: no library to link or to ship.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace brivantor {
namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;

ContentHash of(const XXH128_hash_t& hash) { return {hash.low64, hash.high64}; }

}  // namespace

void plan_sample(platform::BlockRead& read) {
  if (read.size <= kWholeAtFirstLook) {
    read.blocks[0] = {0, static_cast<std::uint32_t>(read.size)};
    read.block_count = 1;
    return;
  }
  read.blocks[0] = {0, static_cast<std::uint32_t>(kSampleBlock)};
  read.blocks[1] = {read.size - kSampleBlock, static_cast<std::uint32_t>(kSampleBlock)};
  read.block_count = 2;
}

ContentHash sample_hash(const platform::BlockRead& read) {
  std::size_t length = 0;
  for (std::size_t b = 0; b < read.block_count; ++b) length += read.blocks[b].length;
  return of(XXH3_128bits(read.buffer, length));
}

std::optional<ContentHash> full_hash(const platform::ContentFile& file,
                                     const std::function<bool()>& stop) {
  struct StateFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
  };
  std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
  if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) return std::nullopt;
  thread_local std::vector<char> buffer(kReadBlock);
  std::uint64_t offset = 0;
  for (;;) {
    if (stop && stop()) return std::nullopt;
    const auto got = file.read_at(offset, buffer.data(), buffer.size());
    if (!got) return std::nullopt;
    if (*got == 0) break;
    XXH3_128bits_update(state.get(), buffer.data(), *got);
    offset += *got;
  }
  // A file that grew or shrank since it was opened is not the file that was measured.
  if (offset != file.size()) return std::nullopt;
  return of(XXH3_128bits_digest(state.get()));
}

}  // namespace brivantor
