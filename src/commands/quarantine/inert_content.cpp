#include "commands/quarantine/inert_content.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/quarantine/keystream.h"

namespace brivantor {
namespace {

constexpr std::string_view kMagic = "BRVQRNT1";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kHeaderSize = kMagic.size() + kKeySize + kIvSize;
constexpr std::size_t kChunk = 1 << 20;

Expected<std::size_t> read_full(platform::OpenFile& file, char* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    auto got = file.read(buffer + filled, size - filled);
    if (!got) return got;
    if (*got == 0) break;
    filled += *got;
  }
  return filled;
}

// Where the transformed bytes go: a file, memory, or nowhere. Answers why it could not take them.
using Sink = std::function<std::optional<std::string>(std::string_view)>;

Sink into_file(platform::OpenFile* to) {
  if (to == nullptr) return nullptr;
  return [to](std::string_view bytes) -> std::optional<std::string> {
    auto put = to->write_all(bytes);
    if (!put) return put.error();
    return std::nullopt;
  };
}

// Streams `from` through the keystream into `to`, digesting the side that is plain.
Expected<ContentDigest> transform(platform::OpenFile& from, const Sink& to, Keystream& stream,
                                  bool from_is_plain) {
  std::vector<char> in(kChunk);
  std::vector<char> out;
  platform::Sha256 digest;
  ContentDigest result;
  for (;;) {
    auto got = from.read(in.data(), in.size());
    if (!got) return Expected<ContentDigest>::failure(got.error());
    if (*got == 0) break;
    if (!stream.apply(in.data(), *got, out))
      return Expected<ContentDigest>::failure("cipher failure");
    digest.update(from_is_plain ? in.data() : out.data(), *got);
    result.size += *got;
    if (to) {
      if (auto refused = to(std::string_view(out.data(), *got))) {
        return Expected<ContentDigest>::failure(*refused);
      }
    }
  }
  result.sha256 = digest.hex_digest();
  return result;
}

Expected<ContentDigest> read_inert_to(platform::OpenFile& inert, const Sink& plain) {
  std::array<char, kHeaderSize> header{};
  auto got = read_full(inert, header.data(), header.size());
  if (!got) return Expected<ContentDigest>::failure(got.error());
  const std::string_view text(header.data(), *got);
  if (*got != kHeaderSize || !text.starts_with(kMagic)) {
    return Expected<ContentDigest>::failure("contenu en quarantaine illisible");
  }
  Keystream stream;
  if (!stream.start(text.substr(kMagic.size(), kKeySize), text.substr(kMagic.size() + kKeySize))) {
    return Expected<ContentDigest>::failure("cipher failure");
  }
  return transform(inert, plain, stream, false);
}

}  // namespace

Expected<ContentDigest> write_inert(platform::OpenFile& plain, platform::OpenFile& inert) {
  auto secret = platform::random_bytes(kKeySize + kIvSize);
  if (!secret) return Expected<ContentDigest>::failure(secret.error());
  Keystream stream;
  const std::string_view key = std::string_view(*secret).substr(0, kKeySize);
  const std::string_view iv = std::string_view(*secret).substr(kKeySize);
  if (!stream.start(key, iv)) return Expected<ContentDigest>::failure("cipher failure");
  auto header = inert.write_all(std::string(kMagic) + *secret);
  if (!header) return Expected<ContentDigest>::failure(header.error());
  return transform(plain, into_file(&inert), stream, true);
}

Expected<ContentDigest> read_inert(platform::OpenFile& inert, platform::OpenFile* plain) {
  return read_inert_to(inert, into_file(plain));
}

Expected<ContentDigest> read_inert_content(platform::OpenFile& inert, std::uint64_t most_bytes,
                                           std::string& plain) {
  return read_inert_to(inert, [&](std::string_view bytes) -> std::optional<std::string> {
    if (plain.size() + bytes.size() > most_bytes) return "contenu en quarantaine trop volumineux";
    plain.append(bytes);
    return std::nullopt;
  });
}

}  // namespace brivantor
