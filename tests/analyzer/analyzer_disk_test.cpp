#include <gtest/gtest.h>

#include "commands/analyzer/analyzer.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

using testing::ConsoleCapture;
using testing::ScopedEnv;
using testing::TempFolder;

TEST(DiskStats, DerivesUsedAndPercentage) {
  struct Case {
    std::uint64_t total, free, used;
    double percentage;
  };
  const Case cases[] = {
      {500'000'000'000, 120'000'000'000, 380'000'000'000, 76.0},
      {0, 0, 0, 0.0},
      {100, 150, 0, 0.0},  // never below zero
      {100, 0, 100, 100.0},
  };
  for (const auto& c : cases) {
    const DiskStats stats = disk_stats(c.total, c.free, {3, 42});
    EXPECT_EQ(stats.used_size, c.used);
    EXPECT_DOUBLE_EQ(stats.percentage_used, c.percentage);
    EXPECT_EQ(stats.large_files_count, 3u);
    EXPECT_EQ(stats.large_files_size, 42u);
  }
  EXPECT_EQ(json_text(to_json(disk_stats(10, 4, {1, 2}))),
            R"({"total_size":10,"used_size":6,"free_size":4,"percentage_used":60.0,)"
            R"("large_files_count":1,"large_files_size":2})");
}

TEST(AnalyzeDisk, CountsLargeRegularFilesDownToDepthFour) {
  TempFolder home;
  home.sparse("exact.bin", 100'000'000);  // not above the threshold
  home.sparse("over.bin", 100'000'001);
  home.sparse("a/b/c/depth4.bin", 200'000'000);
  home.sparse("a/b/c/d/depth5.bin", 200'000'000);  // too deep
  TempFolder outside;
  outside.sparse("elsewhere.bin", 300'000'000);
  std::filesystem::create_directory_symlink(outside.path(), home.path() / "linked");
  std::filesystem::create_symlink(outside.path() / "elsewhere.bin", home.path() / "big-link");
  ScopedEnv env("HOME", home.str());
  ConsoleCapture console;

  const Answer answer = analyze_disk();

  ASSERT_TRUE(answer.is_ok()) << answer.error();
  const Json& stats = answer.value();
  EXPECT_EQ(stats["large_files_count"], 2);
  EXPECT_EQ(stats["large_files_size"], 300'000'001);
  EXPECT_GT(stats["total_size"].get<std::uint64_t>(), 0u);
  EXPECT_EQ(stats["used_size"].get<std::uint64_t>() + stats["free_size"].get<std::uint64_t>(),
            stats["total_size"].get<std::uint64_t>());
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("📊 Getting disk info for: /"));
  EXPECT_TRUE(lines[1].starts_with("✓ Disk info retrieved: total="));
  EXPECT_TRUE(lines[2].starts_with("✓ Disk info: total="));
}

TEST(AnalyzeDisk, EmptyHomeHasNoLargeFiles) {
  TempFolder home;
  home.write("notes.txt", "hello");
  ScopedEnv env("HOME", home.str());
  ConsoleCapture console;
  const Answer answer = analyze_disk();
  ASSERT_TRUE(answer.is_ok());
  EXPECT_EQ(answer.value()["large_files_count"], 0);
  EXPECT_EQ(answer.value()["large_files_size"], 0);
}

TEST(DiskInformationQuery, FailsWithTheFixedTextAndAConsoleLine) {
  ConsoleCapture console;
  const auto info = disk_information_query("/no/such/folder/anywhere");
  ASSERT_FALSE(info);
  EXPECT_EQ(info.error(), "Impossible d'obtenir les informations du disque");
  EXPECT_EQ(console.lines(), std::vector<std::string>{
                                 "✗ Failed to get disk info for path: /no/such/folder/anywhere"});
}

TEST(HomeFolder, ComesFromAnAbsoluteHomeVariable) {
  ScopedEnv env("HOME", "/srv/some user");
  EXPECT_EQ(get_home_dir().value(), "/srv/some user");
  ScopedEnv relative("HOME", "relative/path");
  // A relative HOME is not trusted; the account's entry answers instead.
  const Answer answer = get_home_dir();
  ASSERT_TRUE(answer.is_ok());
  EXPECT_TRUE(answer.value().get<std::string>().starts_with("/"));
}

}  // namespace
}  // namespace brivantor
