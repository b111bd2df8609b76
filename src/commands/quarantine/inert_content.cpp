#include "commands/quarantine/inert_content.h"

#include <openssl/evp.h>

#include <array>
#include <string_view>
#include <vector>

namespace brivantor {
namespace {

constexpr std::string_view kMagic = "BRVQRNT1";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kHeaderSize = kMagic.size() + kKeySize + kIvSize;
constexpr std::size_t kChunk = 1 << 20;

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// A keystream XOR: the same operation turns plain into inert content and back.
class Keystream {
 public:
  bool start(std::string_view key, std::string_view iv) {
    return context_.ctx != nullptr &&
           EVP_EncryptInit_ex(context_.ctx, EVP_chacha20(), nullptr,
                              reinterpret_cast<const unsigned char*>(key.data()),
                              reinterpret_cast<const unsigned char*>(iv.data())) == 1;
  }
  bool apply(const char* in, std::size_t size, std::vector<char>& out) {
    out.resize(size);
    int written = 0;
    return EVP_EncryptUpdate(context_.ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                             reinterpret_cast<const unsigned char*>(in),
                             static_cast<int>(size)) == 1 &&
           static_cast<std::size_t>(written) == size;
  }

 private:
  CipherContext context_;
};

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

// Streams `from` through the keystream into `to`, digesting the side that is plain.
Expected<ContentDigest> transform(platform::OpenFile& from, platform::OpenFile* to,
                                  Keystream& stream, bool from_is_plain) {
  std::vector<char> in(kChunk);
  std::vector<char> out;
  Sha256 digest;
  ContentDigest result;
  for (;;) {
    auto got = from.read(in.data(), in.size());
    if (!got) return Expected<ContentDigest>::failure(got.error());
    if (*got == 0) break;
    if (!stream.apply(in.data(), *got, out))
      return Expected<ContentDigest>::failure("cipher failure");
    digest.update(from_is_plain ? in.data() : out.data(), *got);
    result.size += *got;
    if (to != nullptr) {
      auto put = to->write_all(std::string_view(out.data(), *got));
      if (!put) return Expected<ContentDigest>::failure(put.error());
    }
  }
  result.sha256 = digest.hex_digest();
  return result;
}

}  // namespace

struct Sha256::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::update(const char* data, std::size_t size) {
  EVP_DigestUpdate(context_->ctx, data, size);
}

std::string Sha256::hex_digest() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> raw{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx, raw.data(), &length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kHex[raw[i] >> 4]);
    text.push_back(kHex[raw[i] & 0xF]);
  }
  return text;
}

Expected<ContentDigest> write_inert(platform::OpenFile& plain, platform::OpenFile& inert) {
  auto secret = platform::random_bytes(kKeySize + kIvSize);
  if (!secret) return Expected<ContentDigest>::failure(secret.error());
  Keystream stream;
  const std::string_view key = std::string_view(*secret).substr(0, kKeySize);
  const std::string_view iv = std::string_view(*secret).substr(kKeySize);
  if (!stream.start(key, iv)) return Expected<ContentDigest>::failure("cipher failure");
  auto header = inert.write_all(std::string(kMagic) + *secret);
  if (!header) return Expected<ContentDigest>::failure(header.error());
  return transform(plain, &inert, stream, true);
}

Expected<ContentDigest> read_inert(platform::OpenFile& inert, platform::OpenFile* plain) {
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

}  // namespace brivantor
