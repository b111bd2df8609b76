#pragma once

// SHA-256 of content handed over piece by piece, from the system's cryptographic library.

#include <cstddef>
#include <memory>
#include <string>

namespace brivantor::platform {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  // False once any step has failed; the digest is then empty.
  bool update(const char* data, std::size_t size);
  std::string hex_digest();  // lower-case, 64 characters; empty after a failure

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace brivantor::platform
