#include "platform/content_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using platform::ContentFolder;
using platform::FileIdentity;
using testing::TempFolder;

FileIdentity identity_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

TEST(ContentFolder, ReadsTheFileTheWalkMetAtAnyOffset) {
  TempFolder temp;
  const fs::path file = temp.write("docs/report.txt", "head-middle-tail");
  const auto folder = ContentFolder::open((temp.path() / "docs").string());
  ASSERT_TRUE(folder) << folder.error();
  const auto opened = folder->open_file("report.txt", identity_of(file));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->size(), 16u);
  char buffer[8] = {};
  const auto got = opened->read_at(12, buffer, sizeof buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(buffer, *got), "tail");
}

// Whatever stands at the name now, only the regular file the walk met is read.
TEST(ContentFolder, RefusesAnythingButTheFileTheWalkMet) {
  TempFolder temp;
  const fs::path met = temp.write("docs/met.txt", "walked");
  const fs::path other = temp.write("docs/other.txt", "elsewhere");
  const FileIdentity walked = identity_of(met);
  fs::create_symlink(met, temp.path() / "docs/link.txt");
  ASSERT_EQ(mkfifo((temp.path() / "docs/pipe").c_str(), 0600), 0);
  temp.folder("docs/sub");
  temp.write("docs/sub/met.txt", "below");

  const auto folder = ContentFolder::open((temp.path() / "docs").string());
  ASSERT_TRUE(folder) << folder.error();
  const std::string refused[] = {
      "link.txt",        "pipe", "sub", "other.txt", "sub/met.txt",
      "../docs/met.txt", ".",    "..",  "",          std::string("met.txt\0x", 9),
      "missing"};
  for (const std::string& name : refused) {
    EXPECT_FALSE(folder->open_file(name, walked)) << name;
  }
  EXPECT_TRUE(folder->open_file("met.txt", walked));
  // The name now leads to another file: a replaced file is not the one that was grouped.
  fs::rename(other, met);
  EXPECT_FALSE(folder->open_file("met.txt", walked));
}

TEST(ContentFolder, OpensNoLinkAndNoFileAsAFolder) {
  TempFolder temp;
  temp.write("real/a.txt");
  fs::create_directory_symlink(temp.path() / "real", temp.path() / "linked");
  EXPECT_FALSE(ContentFolder::open((temp.path() / "linked").string()));
  EXPECT_FALSE(ContentFolder::open((temp.path() / "real/a.txt").string()));
  EXPECT_FALSE(ContentFolder::open((temp.path() / "missing").string()));
  EXPECT_FALSE(ContentFolder::open(temp.str() + std::string("\0/real", 6)));
  EXPECT_TRUE(ContentFolder::open((temp.path() / "real").string()));
}

}  // namespace
}  // namespace brivantor
