// The disk map on trees deeper than any path may be long, and its figures beside du's.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "commands/disk_map/disk_map.h"
#include "core/json_reader.h"
#include "fs/walk_builder.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::TempFolder;

// `levels` folders each named `name`, one inside the other, built from the level above: the
// whole path is longer than a path may be.
void make_chain(const fs::path& root, int levels, const char* name) {
  int level = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(level, 0);
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(mkdirat(level, name, 0700), 0);
    const int below = openat(level, name, O_RDONLY | O_DIRECTORY);
    ASSERT_GE(below, 0);
    close(level);
    level = below;
  }
  close(level);
}

// Removes such a chain from the top, lifting the second level into the first one's place, since
// no path reaches its bottom.
void remove_chain(const fs::path& root, const char* name) {
  const int top = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(top, 0);
  for (;;) {
    const int first = openat(top, name, O_RDONLY | O_DIRECTORY);
    if (first < 0) break;
    const bool lifted = renameat(first, name, top, "lifted") == 0;
    close(first);
    ASSERT_EQ(unlinkat(top, name, AT_REMOVEDIR), 0);
    if (!lifted) break;
    ASSERT_EQ(renameat(top, "lifted", top, name), 0);
  }
  close(top);
}

class Chain : public ::testing::Test {
 protected:
  void TearDown() override { remove_chain(root.path(), kName); }
  static constexpr const char* kName = "level-of-a-chain";  // 16 bytes
  TempFolder root;
};

TEST_F(Chain, AMapAsDeepAsAskedStaysReadableAndCountsEveryLevel) {
  constexpr int kLevels = 12'000;
  make_chain(root.path(), kLevels, kName);
  ConsoleCapture console;
  NoEvents window;
  CancelSource cancel;
  const Answer answer =
      disk_map(DiskMapRequest{root.str(), std::uint32_t{kLevels}, 24}, cancel, window);
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  // The answer is read back by the program's own reader, which refuses what nests too deep.
  const JsonRead read = read_json(answer.text());
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ((*read.value)["tree"]["folders"], kLevels);
  int levels = 0;
  for (const Json* node = &(*read.value)["tree"];
       (*node)["children"].is_array() && !(*node)["children"].empty();
       node = &(*node)["children"][0]) {
    ++levels;
  }
  EXPECT_EQ(levels, static_cast<int>(kMaxMapDepth));
}

TEST_F(Chain, TheWalksBookkeepingGrowsWithTheDepthNotItsSquare) {
  constexpr int kLevels = 3'000;
  make_chain(root.path(), kLevels, kName);
  struct Nothing : ParallelVisitor {
    void closed(std::unique_ptr<ParallelFolder>) override {}
  } nothing;
  ParallelWalk walk = WalkBuilder(root.str()).max_depth(kEveryLevel).build_parallel(2);
  ASSERT_TRUE(walk.run(nothing));
  const ParallelWalkFigures& held = walk.figures();
  EXPECT_EQ(held.peak_open_folders, static_cast<std::uint64_t>(kLevels) + 1);
  // Each open folder keeps its name alone; whole paths would hold 3,000 × 8.5 kB on average.
  EXPECT_LE(held.peak_name_bytes, std::uint64_t{kLevels} * 16 + root.str().size());
}

std::uint64_t du_bytes(const std::string& options, const std::string& folder) {
  const std::string command = "du -s " + options + " '" + folder + "'";
  FILE* out = popen(command.c_str(), "r");
  EXPECT_NE(out, nullptr);
  unsigned long long bytes = 0;
  EXPECT_EQ(fscanf(out, "%llu", &bytes), 1);
  pclose(out);
  return bytes;
}

TEST(DiskMapFigures, TheRootsFiguresAreDus) {
  TempFolder root;
  root.write("a/one.txt", std::string(1000, 'a'));
  root.write("a/b/two.bin", std::string(70'000, 'b'));
  root.write("a/b/c/three.bin", std::string(5, 'c'));
  root.sparse("a/sparse.img", 50'000'000);
  root.folder("empty");
  for (int i = 0; i < 300; ++i) root.write("many/file-with-a-long-name-" + std::to_string(i));
  fs::create_hard_link(root.path() / "a/b/two.bin", root.path() / "again.bin");
  ConsoleCapture console;
  const auto walked = walk_disk_map(root.str(), MapWalkSettings{}, {});
  ASSERT_TRUE(walked);
  EXPECT_EQ(walked->tree.size, du_bytes("-B1", root.str()));
  EXPECT_EQ(walked->tree.apparent_size, du_bytes("-b", root.str()));
}

}  // namespace
}  // namespace brivantor
