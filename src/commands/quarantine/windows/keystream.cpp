// ChaCha20 (RFC 8439 block function) written out, as Windows' BCrypt offers no stream cipher.
// Same keystream as the OpenSSL side, so a quarantined file reads back on either.

#include "commands/quarantine/keystream.h"

#include <array>
#include <cstdint>

namespace brivantor {
namespace {

std::uint32_t little_endian(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

constexpr std::uint32_t rotate(std::uint32_t value, int by) {
  return (value << by) | (value >> (32 - by));
}

void quarter_round(std::array<std::uint32_t, 16>& x, int a, int b, int c, int d) {
  x[a] += x[b], x[d] = rotate(x[d] ^ x[a], 16);
  x[c] += x[d], x[b] = rotate(x[b] ^ x[c], 12);
  x[a] += x[b], x[d] = rotate(x[d] ^ x[a], 8);
  x[c] += x[d], x[b] = rotate(x[b] ^ x[c], 7);
}

}  // namespace

struct Keystream::State {
  std::array<std::uint32_t, 16> input{};
  std::array<unsigned char, 64> block{};
  std::size_t used = 64;  // bytes of `block` already handed out
  bool started = false;

  void next_block() {
    std::array<std::uint32_t, 16> x = input;
    for (int round = 0; round < 10; ++round) {
      quarter_round(x, 0, 4, 8, 12);
      quarter_round(x, 1, 5, 9, 13);
      quarter_round(x, 2, 6, 10, 14);
      quarter_round(x, 3, 7, 11, 15);
      quarter_round(x, 0, 5, 10, 15);
      quarter_round(x, 1, 6, 11, 12);
      quarter_round(x, 2, 7, 8, 13);
      quarter_round(x, 3, 4, 9, 14);
    }
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint32_t word = x[i] + input[i];
      for (std::size_t byte = 0; byte < 4; ++byte) {
        block[i * 4 + byte] = static_cast<unsigned char>(word >> (8 * byte));
      }
    }
    // The counter carries into the next word, as OpenSSL's does.
    if (++input[12] == 0) ++input[13];
    used = 0;
  }
};

Keystream::Keystream() : state_(std::make_unique<State>()) {}

Keystream::~Keystream() = default;

bool Keystream::start(std::string_view key, std::string_view iv) {
  if (key.size() != 32 || iv.size() != 16) return false;
  State& s = *state_;
  s.input = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (std::size_t i = 0; i < 8; ++i) s.input[4 + i] = little_endian(key.data() + 4 * i);
  for (std::size_t i = 0; i < 4; ++i) s.input[12 + i] = little_endian(iv.data() + 4 * i);
  s.used = 64;
  s.started = true;
  return true;
}

bool Keystream::apply(const char* in, std::size_t size, std::vector<char>& out) {
  State& s = *state_;
  if (!s.started) return false;
  out.resize(size);
  for (std::size_t i = 0; i < size; ++i) {
    if (s.used == 64) s.next_block();
    out[i] = static_cast<char>(static_cast<unsigned char>(in[i]) ^ s.block[s.used++]);
  }
  return true;
}

}  // namespace brivantor
