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

std::optional<ContentHash> sample_hash(const platform::ContentFile& file) {
  const std::uint64_t size = file.size();
  char buffer[kWholeAtFirstLook];
  if (size <= kWholeAtFirstLook) {
    const auto got = file.read_at(0, buffer, static_cast<std::size_t>(size));
    if (!got || *got != size) return std::nullopt;
    return of(XXH3_128bits(buffer, *got));
  }
  const auto head = file.read_at(0, buffer, kSampleBlock);
  const auto tail = file.read_at(size - kSampleBlock, buffer + kSampleBlock, kSampleBlock);
  if (!head || !tail || *head != kSampleBlock || *tail != kSampleBlock) return std::nullopt;
  return of(XXH3_128bits(buffer, 2 * kSampleBlock));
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
