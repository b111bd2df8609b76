#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/windows_fixture.h"

namespace brivantor::platform {
namespace {

using windows_testing::exists;
using windows_testing::TempFolder;

// The size reported is what the disk gets back: the file's allocation, not its length.
TEST(WindowsNamedFileDeletion, DeletesRegularFilesAndReportsWhatTheyHeldOnDisk) {
  TempFolder temp;
  struct Case {
    const char* name;
    bool read_only;
  };
  for (const Case& c : {Case{"plain.tmp", false}, Case{"read-only.tmp", true},
                        Case{"café.tmp", false}, Case{"日本\\深い.tmp", false}}) {
    const std::string path = temp.write(c.name, "1234567");
    if (c.read_only) {
      ASSERT_TRUE(windows_testing::set_read_only(path));
    }
    const auto allocated = windows_testing::allocated_size(path);
    ASSERT_TRUE(allocated.has_value()) << c.name;
    const PathDeletion outcome = delete_named_file(path, OpenFiles{});
    ASSERT_TRUE(outcome.deleted.has_value()) << c.name << ": " << outcome.error;
    EXPECT_EQ(outcome.deleted->size, *allocated) << c.name;
    EXPECT_FALSE(exists(path)) << c.name;
  }
}

TEST(WindowsNamedFileDeletion, FileHeldOpenIsInUseAndStays) {
  TempFolder temp;
  const std::string path = temp.write("held.tmp");
  // A holder that allows deletion itself still holds the file in use.
  for (const DWORD share :
       {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    windows_testing::HeldOpen held(path, share);
    ASSERT_TRUE(held.held());
    const PathDeletion outcome = delete_named_file(path, OpenFiles{});
    EXPECT_FALSE(outcome.deleted.has_value()) << share;
    EXPECT_FALSE(outcome.metadata_failed) << share;
    EXPECT_EQ(outcome.error, "the file is in use by another process") << share;
  }
  EXPECT_TRUE(exists(path));
}

TEST(WindowsNamedFileDeletion, RefusesWhatIsNotARegularFileOrNotAPlainPath) {
  TempFolder temp;
  temp.folder("folder");
  temp.write("kept.tmp");
  for (const std::string& path :
       {temp.at("folder"), std::string("relative\\kept.tmp"), temp.at("folder\\..\\kept.tmp"),
        temp.at("missing.tmp"), temp.path() + std::string("\\kept.tmp\0x", 11)}) {
    const PathDeletion outcome = delete_named_file(path, OpenFiles{});
    EXPECT_FALSE(outcome.deleted.has_value()) << path;
    EXPECT_FALSE(outcome.error.empty()) << path;
  }
  EXPECT_TRUE(exists(temp.at("folder")));
  EXPECT_TRUE(exists(temp.at("kept.tmp")));
}

TEST(WindowsNamedFileDeletion, AcceptsEitherSeparator) {
  TempFolder temp;
  std::string path = temp.write("sub\\file.tmp");
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  EXPECT_TRUE(delete_named_file(path, OpenFiles{}).deleted.has_value());
  EXPECT_FALSE(exists(temp.at("sub\\file.tmp")));
}

TEST(WindowsNamedFileDeletion, PathThroughJunctionIsRefused) {
  TempFolder temp;
  const std::string target = temp.write("outside\\keep.tmp");
  if (!windows_testing::make_junction(temp.at("link"), temp.at("outside"))) {
    GTEST_SKIP() << "Windows only: Wine makes no junctions (reparse points)";
  }
  const PathDeletion outcome = delete_named_file(temp.at("link\\keep.tmp"), OpenFiles{});
  EXPECT_FALSE(outcome.deleted.has_value());
  EXPECT_EQ(outcome.error, "a folder of the path is a symbolic link");
  EXPECT_TRUE(exists(target));
}

TEST(WindowsEntryMetadata, DescribesTheEntryItself) {
  TempFolder temp;
  const std::string path = temp.write("café.txt", "abcd");
  const auto entry = entry_metadata(path);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "café.txt");
  EXPECT_EQ(entry->kind, EntryKind::File);
  EXPECT_EQ(entry->size, 4u);
  EXPECT_EQ(entry_metadata(temp.path())->kind, EntryKind::Folder);
  EXPECT_FALSE(entry_metadata(temp.at("missing")).has_value());
}

}  // namespace
}  // namespace brivantor::platform
