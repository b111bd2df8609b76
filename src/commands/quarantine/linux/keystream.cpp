#include "commands/quarantine/keystream.h"

#include <openssl/evp.h>

namespace brivantor {

struct Keystream::State {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~State() { EVP_CIPHER_CTX_free(ctx); }
};

Keystream::Keystream() : state_(std::make_unique<State>()) {}

Keystream::~Keystream() = default;

bool Keystream::start(std::string_view key, std::string_view iv) {
  return state_->ctx != nullptr && key.size() == 32 && iv.size() == 16 &&
         EVP_EncryptInit_ex(state_->ctx, EVP_chacha20(), nullptr,
                            reinterpret_cast<const unsigned char*>(key.data()),
                            reinterpret_cast<const unsigned char*>(iv.data())) == 1;
}

bool Keystream::apply(const char* in, std::size_t size, std::vector<char>& out) {
  out.resize(size);
  int written = 0;
  return EVP_EncryptUpdate(state_->ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                           reinterpret_cast<const unsigned char*>(in),
                           static_cast<int>(size)) == 1 &&
         static_cast<std::size_t>(written) == size;
}

}  // namespace brivantor
