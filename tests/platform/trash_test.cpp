#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/trash_info.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::ScopedEnv;
using testing::TempFolder;

TEST(TrashInfo, EncodesEveryByteButTheSafeOnesAndWritesLocalTime) {
  struct Case {
    std::string path;
    std::string encoded;
  };
  const Case cases[] = {
      {"/home/me/plain-name_1.txt", "/home/me/plain-name_1.txt"},
      {"/home/me/with space%.txt", "/home/me/with%20space%25.txt"},
      {"/home/me/café", "/home/me/caf%C3%A9"},
      {"/home/me/bad\xff\n", "/home/me/bad%FF%0A"},
      {"relative/x#?=&", "relative/x%23%3F%3D%26"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::linux_side::percent_encoded_path(c.path), c.encoded);

  const ScopedEnv zone("TZ", "UTC");
  tzset();
  EXPECT_EQ(platform::linux_side::trash_info_text("/a b", 1700000000),
            "[Trash Info]\nPath=/a%20b\nDeletionDate=2023-11-14T22:13:20\n");
}

TEST(TrashNames, CountLikeFileManagersThenDrawLongerAndLongerNumbers) {
  using platform::linux_side::trash_name;
  EXPECT_EQ(trash_name("a.txt", 0, 7), "a.txt");
  EXPECT_EQ(trash_name("a.txt", 1, 7), "a.txt.2");
  EXPECT_EQ(trash_name("a.txt", 9, 7), "a.txt.10");
  EXPECT_EQ(trash_name(std::string(300, 'n'), 0, 7), std::string(200, 'n'));
  struct Case {
    int attempt;
    std::size_t digits;
  };
  for (const Case c : {Case{10, 2}, Case{13, 2}, Case{14, 3},
                       Case{platform::linux_side::kTrashNameTries - 1, 18}}) {
    for (const std::uint64_t random : {std::uint64_t{0}, std::uint64_t{123456789}, UINT64_MAX}) {
      const std::string name = trash_name("a.txt", c.attempt, random);
      ASSERT_EQ(name.substr(0, 6), "a.txt.");
      const std::string number = name.substr(6);
      EXPECT_EQ(number.size(), c.digits) << name;
      EXPECT_NE(number.front(), '0') << name;
      EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << name;
    }
  }
}

// A name already trashed a thousand times over still finds a free one, with its info beside it.
TEST(Trash, TakesAThousandAndFirstFileOfOneName) {
  TempFolder temp;
  const ScopedEnv data("XDG_DATA_HOME", (temp.path() / "data").string());
  temp.write("data/Trash/info/report.txt.trashinfo", "[Trash Info]\n");
  for (int n = 2; n <= 1000; ++n)
    temp.write("data/Trash/info/report.txt." + std::to_string(n) + ".trashinfo", "[Trash Info]\n");
  const fs::path file = temp.write("report.txt", "the 1001st");

  const auto trashed = platform::move_to_trash(file.string(), platform::OpenFiles{});
  ASSERT_TRUE(trashed) << trashed.error();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(read_text(trashed->trashed_path), "the 1001st");
  const std::string name = fs::path(trashed->trashed_path).filename().string();
  EXPECT_TRUE(fs::exists(temp.path() / "data/Trash/info" / (name + ".trashinfo"))) << name;
}

TEST(Trash, MovesAFileIntoTheHomeTrashWithItsInfo) {
  TempFolder temp;
  const ScopedEnv data("XDG_DATA_HOME", (temp.path() / "data").string());
  const fs::path file = temp.write("docs/report 1.txt", "content");
  temp.write("data/Trash/files/report 1.txt", "an earlier one");

  const auto trashed = platform::move_to_trash(file.string(), platform::OpenFiles{});
  ASSERT_TRUE(trashed) << trashed.error();
  EXPECT_FALSE(fs::exists(file));
  const fs::path trash = temp.path() / "data/Trash";
  // The name in the Trash is taken: the file gets the next free one, and its info the same.
  EXPECT_EQ(trashed->trashed_path, (trash / "files/report 1.txt.2").string());
  EXPECT_EQ(read_text(trash / "files/report 1.txt.2"), "content");
  const std::string info = read_text(trash / "info/report 1.txt.2.trashinfo");
  EXPECT_EQ(info.substr(0, 13), "[Trash Info]\n");
  EXPECT_NE(info.find("\nPath=" + platform::linux_side::percent_encoded_path(file.string()) +
                      "\nDeletionDate="),
            std::string::npos)
      << info;
  EXPECT_EQ(trashed->size, 7u);
  struct stat info_mode {};
  ASSERT_EQ(stat((trash / "files").c_str(), &info_mode), 0);
  EXPECT_EQ(info_mode.st_mode & 0777, 0700u);
}

TEST(Trash, RefusesWhatIsNotARegularFileOrNotTheFileExpected) {
  TempFolder temp;
  const ScopedEnv data("XDG_DATA_HOME", (temp.path() / "data").string());
  const fs::path target = temp.write("target", "keep me");
  fs::create_symlink(target, temp.path() / "link");
  temp.folder("a folder");
  const fs::path other = temp.write("other", "x");

  EXPECT_FALSE(platform::move_to_trash((temp.path() / "link").string(), {}));
  EXPECT_FALSE(platform::move_to_trash((temp.path() / "a folder").string(), {}));
  EXPECT_FALSE(platform::move_to_trash((temp.path() / "missing").string(), {}));
  EXPECT_FALSE(platform::move_to_trash("relative/path", {}));
  struct stat facts {};
  ASSERT_EQ(stat(target.c_str(), &facts), 0);
  EXPECT_FALSE(platform::move_to_trash(other.string(), {},
                                       platform::FileIdentity{facts.st_dev, facts.st_ino}));
  platform::OpenFiles in_use;
  ASSERT_EQ(stat(other.c_str(), &facts), 0);
  in_use.add({facts.st_dev, facts.st_ino});
  EXPECT_FALSE(platform::move_to_trash(other.string(), in_use));
  EXPECT_TRUE(fs::is_symlink(temp.path() / "link"));
  EXPECT_TRUE(fs::exists(target) && fs::exists(other) &&
              fs::is_directory(temp.path() / "a folder"));
  EXPECT_FALSE(fs::exists(temp.path() / "data/Trash/files/other"));
}

// A file on another file system goes to that file system's own Trash, `$topdir/.Trash-$uid`,
// with its path recorded relative to the top folder; nothing is copied to the home Trash.
TEST(Trash, AFileOnAnotherFileSystemGoesToTheTrashAtItsTop) {
  TempFolder temp;
  const ScopedEnv data("XDG_DATA_HOME", (temp.path() / "data").string());
  const fs::path shm = "/dev/shm";
  struct stat home_facts {
  }, shm_facts{};
  if (stat(temp.path().c_str(), &home_facts) != 0 || stat(shm.c_str(), &shm_facts) != 0 ||
      home_facts.st_dev == shm_facts.st_dev || access(shm.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system at /dev/shm";
  }
  const std::string folder_name = "brivantor-trash-test-" + std::to_string(getpid());
  const fs::path folder = shm / folder_name;
  fs::create_directories(folder);
  const fs::path file = folder / "on shm.bin";
  std::ofstream(file) << "elsewhere";
  const fs::path top_trash = shm / (".Trash-" + std::to_string(geteuid()));

  const auto trashed = platform::move_to_trash(file.string(), {});
  ASSERT_TRUE(trashed) << trashed.error();
  const fs::path in_trash = top_trash / "files" / "on shm.bin";
  const fs::path info = top_trash / "info" / "on shm.bin.trashinfo";
  const std::string info_text = read_text(info);
  const std::string content = read_text(in_trash);
  std::error_code ignored;
  fs::remove(in_trash, ignored);
  fs::remove(info, ignored);
  fs::remove(folder, ignored);
  for (const char* part : {"files", "info", ""}) fs::remove(top_trash / part, ignored);  // if empty

  EXPECT_EQ(trashed->trashed_path, in_trash.string());
  EXPECT_EQ(content, "elsewhere");
  EXPECT_NE(info_text.find("\nPath=" + folder_name + "/on%20shm.bin\n"), std::string::npos)
      << info_text;
  EXPECT_FALSE(fs::exists(temp.path() / "data/Trash/files/on shm.bin"));
}

}  // namespace
}  // namespace brivantor
