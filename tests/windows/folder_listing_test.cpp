#include "platform/folder_listing.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/folder_space.h"
#include "support/windows_fixture.h"

namespace brivantor::platform {
namespace {

using windows_testing::TempFolder;

std::map<std::string, FolderEntry> listing_of(const Folder& folder) {
  std::map<std::string, FolderEntry> entries;
  folder.list(ListDetail::Everything, [&](const FolderEntry& entry) {
    entries[entry.name] = entry;
    return true;
  });
  return entries;
}

TEST(WindowsFolder, ListsKindsSizesTimesAndUtf8Names) {
  TempFolder temp;
  temp.write("plain.txt", "12345");
  temp.write("café.log", "abc");
  temp.write("日本.tmp", "");
  temp.folder("sub");
  windows_testing::set_read_only(temp.write("locked.txt"));

  const auto folder = Folder::open(temp.path());
  ASSERT_TRUE(folder.has_value());
  const auto entries = listing_of(*folder);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries.at("plain.txt").kind, EntryKind::File);
  EXPECT_EQ(entries.at("plain.txt").size, 5u);
  EXPECT_EQ(entries.at("café.log").size, 3u);
  EXPECT_EQ(entries.at("日本.tmp").kind, EntryKind::File);
  EXPECT_EQ(entries.at("sub").kind, EntryKind::Folder);
  EXPECT_TRUE(entries.at("locked.txt").read_only);
  EXPECT_FALSE(entries.at("plain.txt").read_only);
  // Written just now, in seconds since 1970.
  const auto now = static_cast<std::int64_t>(time(nullptr));
  EXPECT_NEAR(static_cast<double>(entries.at("plain.txt").modified_seconds),
              static_cast<double>(now), 120.0);
  EXPECT_NE(entries.at("plain.txt").identity, entries.at("café.log").identity);
}

TEST(WindowsFolder, ListingStopsWhenAskedAndStartsOverEachTime) {
  TempFolder temp;
  for (const char* name : {"a", "b", "c", "d"}) temp.write(name);
  const auto folder = Folder::open(temp.path());
  ASSERT_TRUE(folder.has_value());
  int seen = 0;
  folder->list(ListDetail::KindsOnly, [&](const FolderEntry&) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(listing_of(*folder).size(), 4u);
  EXPECT_EQ(listing_of(*folder).size(), 4u);
}

TEST(WindowsFolder, OpensOnlyRealSubfolders) {
  TempFolder temp;
  temp.write("file.txt");
  temp.folder("sub/deeper");
  const auto folder = Folder::open(temp.path());
  ASSERT_TRUE(folder.has_value());
  const auto sub = folder->open_child("sub");
  ASSERT_TRUE(sub.has_value());
  EXPECT_TRUE(sub->open_child("deeper").has_value());
  EXPECT_FALSE(folder->open_child("file.txt").has_value());
  EXPECT_FALSE(folder->open_child("missing").has_value());
  EXPECT_FALSE(folder->open_child("..").has_value());
  EXPECT_FALSE(folder->open_child("sub\\deeper").has_value());
  EXPECT_FALSE(Folder::open(temp.at("file.txt")).has_value());
  EXPECT_EQ(folder->mount(), sub->mount());
}

TEST(WindowsFolder, RemovesFilesReadOnlyOnesTooButNotFoldersOrFilesInUse) {
  TempFolder temp;
  temp.write("junk.tmp");
  windows_testing::set_read_only(temp.write("read-only.tmp"));
  const std::string held_path = temp.write("held.tmp");
  temp.folder("empty");
  temp.write("full/inside.tmp");
  const auto folder = Folder::open(temp.path());
  ASSERT_TRUE(folder.has_value());

  EXPECT_TRUE(folder->remove_entry("junk.tmp"));
  EXPECT_TRUE(folder->remove_entry("read-only.tmp"));
  EXPECT_FALSE(windows_testing::exists(temp.at("junk.tmp")));
  EXPECT_FALSE(windows_testing::exists(temp.at("read-only.tmp")));

  // Whatever sharing the holder allows, even deletion, a file held open is in use.
  for (const DWORD share :
       {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    windows_testing::HeldOpen held(held_path, share);
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(folder->remove_entry("held.tmp")) << share;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << share;
  }
  EXPECT_TRUE(windows_testing::exists(held_path));

  EXPECT_FALSE(folder->remove_entry("empty"));
  EXPECT_FALSE(folder->remove_empty_child("full"));
  EXPECT_TRUE(windows_testing::exists(temp.at("full\\inside.tmp")));
  EXPECT_TRUE(folder->remove_empty_child("empty"));
  EXPECT_FALSE(windows_testing::exists(temp.at("empty")));
}

TEST(WindowsFolder, RemovesAsExaminedOnlyTheFileThatWasListed) {
  TempFolder temp;
  temp.write("same.tmp", "abc");
  temp.write("grown.tmp", "abc");
  temp.write("replaced.tmp", "abc");
  temp.write("other.tmp", "xyz");
  const auto folder = Folder::open(temp.path());
  ASSERT_TRUE(folder.has_value());
  const auto seen = listing_of(*folder);
  temp.write("grown.tmp", "abcdef");
  ASSERT_TRUE(MoveFileExA(temp.at("other.tmp").c_str(), temp.at("replaced.tmp").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(folder->remove_entry_as_examined(seen.at("same.tmp")));
  EXPECT_FALSE(folder->remove_entry_as_examined(seen.at("grown.tmp")));
  EXPECT_FALSE(folder->remove_entry_as_examined(seen.at("replaced.tmp")));
  EXPECT_FALSE(windows_testing::exists(temp.at("same.tmp")));
  EXPECT_TRUE(windows_testing::exists(temp.at("grown.tmp")));
  EXPECT_TRUE(windows_testing::exists(temp.at("replaced.tmp")));
}

TEST(WindowsFolder, JunctionIsListedAsLinkAndNeverEntered) {
  TempFolder temp;
  temp.write("outside/keep.txt");
  if (!windows_testing::make_junction(temp.at("inside"), temp.at("outside"))) {
    GTEST_SKIP() << "Windows only: Wine makes no junctions (reparse points)";
  }
  const auto folder = Folder::open(temp.path());
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(listing_of(*folder).at("inside").kind, EntryKind::Link);
  EXPECT_FALSE(folder->open_child("inside").has_value());
  // Removing the link leaves its target's files.
  EXPECT_TRUE(folder->remove_entry("inside"));
  EXPECT_TRUE(windows_testing::exists(temp.at("outside\\keep.txt")));
}

TEST(WindowsFolder, FolderSwappedForJunctionAfterListingIsNotEntered) {
  TempFolder temp;
  temp.folder("swapped");
  temp.write("elsewhere/secret.txt");
  const auto folder = Folder::open(temp.path());
  ASSERT_TRUE(folder.has_value());
  ASSERT_EQ(listing_of(*folder).at("swapped").kind, EntryKind::Folder);
  ASSERT_TRUE(folder->remove_empty_child("swapped"));
  if (!windows_testing::make_junction(temp.at("swapped"), temp.at("elsewhere"))) {
    GTEST_SKIP() << "Windows only: Wine makes no junctions (reparse points)";
  }
  EXPECT_FALSE(folder->open_child("swapped").has_value());
}

TEST(WindowsSpaceFolder, CountsFilesOfTheVolumeAndOpensSubfolders) {
  TempFolder temp;
  temp.write("a.bin", std::string(1000, 'a'));
  temp.write("sub/b.bin", std::string(10, 'b'));
  const auto folder = SpaceFolder::open_start(temp.path());
  ASSERT_TRUE(folder.has_value());
  std::map<std::string, SpaceEntry> seen;
  EXPECT_TRUE(folder->list([&](const SpaceEntry& entry) {
    seen[std::string(entry.name)] = entry;
    return true;
  }));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.at("a.bin").kind, EntryKind::File);
  EXPECT_EQ(seen.at("a.bin").size, 1000u);
  EXPECT_EQ(seen.at("a.bin").device, *folder->device());
  EXPECT_EQ(seen.at("sub").kind, EntryKind::Folder);
  const auto sub = folder->open_child("sub");
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(sub->device(), folder->device());
  EXPECT_FALSE(folder->open_child("a.bin").has_value());
}

}  // namespace
}  // namespace brivantor::platform
