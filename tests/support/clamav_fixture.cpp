#include "support/clamav_fixture.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <openssl/evp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace brivantor::testing {

std::string eicar_text() {
  return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR") + "-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

std::string md5_hex(const std::string& content) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(content.data(), content.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

std::string hash_signature_line(const std::string& content, const std::string& name) {
  return md5_hex(content) + ":" + std::to_string(content.size()) + ":" + name + "\n";
}

SignatureFixture::SignatureFixture() : database(root.folder("database")) {
  root.write("database/fixture.hdb", hash_signature_line(hashed_content, "Fixture.Hashed"));
  std::string hex;
  char byte[3];
  for (unsigned char c : eicar_text()) {
    std::snprintf(byte, sizeof byte, "%02x", c);
    hex += byte;
  }
  root.write("database/fixture.ndb", "Fixture.Eicar:0:*:" + hex + "\n");
}

void load_for_test(EngineState& state, const std::string& folder) {
  auto lock = lock_for_writing(state);
  ASSERT_TRUE(lock);
  const Status loaded = load_engine(state, folder);
  ASSERT_TRUE(loaded) << loaded.error();
}

void RecordingEvents::send(std::string_view name, const Json& payload) {
  RecordedEvent event{std::string(name), payload};
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  if (on_event) on_event(event);
}

std::vector<RecordedEvent> RecordingEvents::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: this thread
  return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

PermissionsEnforced::PermissionsEnforced() {
  __user_cap_data_struct data[2]{};
  if (!capabilities(data, false)) return;
  saved_effective_ = data[0].effective & kOverrides;
  data[0].effective &= ~kOverrides;
  capabilities(data, true);
}

PermissionsEnforced::~PermissionsEnforced() {
  __user_cap_data_struct data[2]{};
  if (!capabilities(data, false)) return;
  data[0].effective |= saved_effective_;
  capabilities(data, true);
}

}  // namespace brivantor::testing
