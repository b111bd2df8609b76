// The Windows counterparts of the core's library-backed pieces give the same answers.

#include <gtest/gtest.h>

#include <atomic>

#include "commands/quarantine/keystream.h"
#include "core/hex_text.h"
#include "fs/walk_tasks.h"
#include "platform/character_class.h"
#include "platform/sha256.h"
#include "platform/windows/wide_text.h"

namespace brivantor {
namespace {

TEST(WindowsSha256, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  for (const Case& c :
       {Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}}) {
    platform::Sha256 digest;
    EXPECT_TRUE(digest.update(c.input.data(), c.input.size()));
    EXPECT_EQ(digest.hex_digest(), c.digest);
  }
  platform::Sha256 pieces;
  pieces.update("a", 1);
  pieces.update("bc", 2);
  EXPECT_EQ(pieces.hex_digest(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// RFC 8439, section 2.4.2: key 00..1f, counter 1, nonce 000000000000004a00000000.
TEST(WindowsKeystream, MatchesTheChaCha20TestVector) {
  std::string key;
  for (int i = 0; i < 32; ++i) key.push_back(static_cast<char>(i));
  const std::string iv("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x4a\x00\x00\x00\x00", 16);
  const std::string plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
      "future, sunscreen would be it.";
  Keystream stream;
  ASSERT_TRUE(stream.start(key, iv));
  std::vector<char> first;
  std::vector<char> second;
  // Two uneven pieces: the keystream carries on across calls.
  ASSERT_TRUE(stream.apply(plain.data(), 10, first));
  ASSERT_TRUE(stream.apply(plain.data() + 10, plain.size() - 10, second));
  first.insert(first.end(), second.begin(), second.end());
  const std::string cipher = hex_text(reinterpret_cast<const unsigned char*>(first.data()), 32);
  EXPECT_EQ(cipher, "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b");
  EXPECT_EQ(hex_text(reinterpret_cast<const unsigned char*>(first.data()) + 96, 18),
            "5af90bbf74a35be6b40b8eedf2785e42874d");
  EXPECT_FALSE(Keystream().start("short", iv));
}

TEST(WindowsWalkTasks, RunsEveryTaskStartedFromTasks) {
  for (std::size_t workers : {1u, 4u}) {
    WalkTasks tasks(workers);
    std::atomic<int> ran{0};
    std::function<void(int)> spread = [&](int depth) {
      ran.fetch_add(1);
      if (depth == 0) return;
      for (int i = 0; i < 3; ++i) tasks.run([&, depth] { spread(depth - 1); });
    };
    tasks.run_and_wait([&] { spread(4); });
    EXPECT_EQ(ran.load(), 1 + 3 + 9 + 27 + 81) << workers;
  }
}

TEST(WindowsCharacterClass, LowersAndClassifiesBeyondAscii) {
  EXPECT_EQ(platform::character_lower(U'É'), U'é');
  EXPECT_EQ(platform::character_lower(U'Ж'), U'ж');
  EXPECT_EQ(platform::character_lower(U'日'), U'日');
  EXPECT_TRUE(platform::character_alphanumeric(U'é'));
  EXPECT_TRUE(platform::character_alphanumeric(U'日'));
  EXPECT_FALSE(platform::character_alphanumeric(U'—'));
  EXPECT_FALSE(platform::character_alphanumeric(U' '));
  EXPECT_TRUE(platform::character_alphanumeric(U'²'));  // category No, numeric for Unicode
}

TEST(WindowsWideText, RoundTripsAndRefusesWhatNoNameHolds) {
  for (const std::string name : {"café", "日本", "plain", "", "😀"}) {
    const auto wide = platform::wide_of(name);
    ASSERT_TRUE(wide.has_value()) << name;
    EXPECT_EQ(platform::utf8_of(*wide), name);
  }
  EXPECT_FALSE(platform::wide_of("\xff\xfe").has_value());
  EXPECT_FALSE(platform::wide_of(std::string("a\0b", 3)).has_value());
}

}  // namespace
}  // namespace brivantor
