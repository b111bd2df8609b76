// SHA-256 through Windows' own cryptographic primitives (BCrypt).

#include "platform/sha256.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <array>

#include "core/hex_text.h"

namespace brivantor::platform {

namespace {

// Opened once; the provider is shared by every hash and lives until the process ends.
BCRYPT_ALG_HANDLE sha256_provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) {
      return BCRYPT_ALG_HANDLE{nullptr};
    }
    return opened;
  }();
  return provider;
}

}  // namespace

struct Sha256::Context {
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool good = sha256_provider() != nullptr &&
              BCryptCreateHash(sha256_provider(), &hash, nullptr, 0, nullptr, 0, 0) >= 0;
  ~Context() {
    if (hash != nullptr) BCryptDestroyHash(hash);
  }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

bool Sha256::update(const char* data, std::size_t size) {
  // BCrypt takes at most 4 GiB at once.
  while (context_->good && size > 0) {
    const ULONG piece = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
    context_->good =
        BCryptHashData(context_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data)), piece,
                       0) >= 0;
    data += piece;
    size -= piece;
  }
  return context_->good;
}

std::string Sha256::hex_digest() {
  std::array<unsigned char, 32> raw{};
  if (!context_->good || BCryptFinishHash(context_->hash, raw.data(), raw.size(), 0) < 0) return {};
  context_->good = false;
  return hex_text(raw.data(), raw.size());
}

}  // namespace brivantor::platform
