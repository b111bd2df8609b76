#include "platform/sha256.h"

#include <openssl/evp.h>

#include <array>

#include "core/hex_text.h"

namespace brivantor::platform {

struct Sha256::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool good = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

bool Sha256::update(const char* data, std::size_t size) {
  context_->good = context_->good && EVP_DigestUpdate(context_->ctx, data, size) == 1;
  return context_->good;
}

std::string Sha256::hex_digest() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> raw{};
  unsigned int length = 0;
  if (!context_->good || EVP_DigestFinal_ex(context_->ctx, raw.data(), &length) != 1) return {};
  context_->good = false;
  return hex_text(raw.data(), length);
}

}  // namespace brivantor::platform
