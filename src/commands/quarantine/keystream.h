#pragma once

// The ChaCha20 keystream that makes quarantined content inert: XORing it turns plain content into
// inert content and back. The 16-byte IV is a little-endian 32-bit block counter followed by the
// 96-bit nonce.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace brivantor {

class Keystream {
 public:
  Keystream();
  ~Keystream();
  Keystream(const Keystream&) = delete;
  Keystream& operator=(const Keystream&) = delete;

  // `key` is 32 bytes, `iv` 16 bytes; false when they cannot be used.
  bool start(std::string_view key, std::string_view iv);
  // XORs the next `size` bytes of the keystream with `in` into `out` (resized to `size`).
  bool apply(const char* in, std::size_t size, std::vector<char>& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brivantor
