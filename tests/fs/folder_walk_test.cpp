#include "fs/folder_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "fs/walk_builder.h"
#include "platform/linux/test_hooks.h"
#include "platform/pseudo_filesystems.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

using platform::EntryKind;
using testing::TempFolder;

bool sequential_walk(const std::string& root, WalkOptions options, const WalkVisitor& visit) {
  return WalkBuilder(root, std::move(options)).build().run(visit);
}

struct Seen {
  std::map<std::string, std::pair<EntryKind, int>> entries;  // relative path -> kind, depth
  std::vector<std::string> order;
};

Seen walk(const TempFolder& tree, int max_depth) {
  Seen seen;
  const std::string root = tree.str();
  sequential_walk(root, WalkOptions{.max_depth = max_depth}, [&](const WalkEntry& item) {
    const std::string relative = item.path.substr(root.size() + 1);
    seen.entries[relative] = {item.entry.kind, item.depth};
    seen.order.push_back(relative);
    return WalkControl::Continue;
  });
  return seen;
}

TEST(WalkTree, VisitsDownToTheDepthLimitAndNeverFollowsLinks) {
  TempFolder tree;
  TempFolder outside;
  outside.write("secret/file.txt");
  tree.write("a/b/c/d/deep.bin");
  tree.write("top.txt");
  std::filesystem::create_directory_symlink(outside.path() / "secret", tree.path() / "a/link");
  ASSERT_EQ(mkfifo((tree.path() / "a/pipe").c_str(), 0600), 0);

  const Seen seen = walk(tree, 4);

  EXPECT_EQ(seen.entries.at("top.txt"), std::make_pair(EntryKind::File, 1));
  EXPECT_EQ(seen.entries.at("a/b/c/d"), std::make_pair(EntryKind::Folder, 4));
  EXPECT_FALSE(seen.entries.contains("a/b/c/d/deep.bin"));  // depth 5
  EXPECT_EQ(seen.entries.at("a/link"), std::make_pair(EntryKind::Link, 2));
  EXPECT_FALSE(seen.entries.contains("a/link/file.txt"));
  EXPECT_EQ(seen.entries.at("a/pipe"), std::make_pair(EntryKind::Other, 2));
  EXPECT_TRUE(walk(tree, 5).entries.contains("a/b/c/d/deep.bin"));
}

TEST(WalkTree, PutsEachFoldersContentsRightAfterIt) {
  TempFolder tree;
  tree.write("x/1");
  tree.write("x/y/2");
  tree.write("z/3");
  const Seen seen = walk(tree, 10);
  const auto position = [&](const std::string& p) {
    return std::find(seen.order.begin(), seen.order.end(), p) - seen.order.begin();
  };
  EXPECT_EQ(position("x/y") + 1, position("x/y/2"));
  // Everything under x comes before the next sibling of x, whichever the listing put first.
  const bool x_first = position("x") < position("z");
  for (const char* p : {"x/1", "x/y", "x/y/2"}) {
    EXPECT_GT(position(p), position("x"));
    if (x_first) {
      EXPECT_LT(position(p), position("z"));
    }
  }
}

TEST(WalkTree, StopsWhenTheVisitorSaysSoAndSurvivesAMissingRoot) {
  TempFolder tree;
  for (int i = 0; i < 20; ++i) tree.write("f" + std::to_string(i));
  int visited = 0;
  const bool finished = sequential_walk(
      tree.str(), WalkOptions{.max_depth = 1},
      [&](const WalkEntry&) { return ++visited == 5 ? WalkControl::Stop : WalkControl::Continue; });
  EXPECT_FALSE(finished);
  EXPECT_EQ(visited, 5);
  EXPECT_TRUE(sequential_walk(tree.str() + "/missing", WalkOptions{.max_depth = 3},
                              [](const WalkEntry&) { return WalkControl::Continue; }));
}

TEST(WalkTree, SkipKeepsAFolderOutAndLeaveFolderClosesEachEnteredFolderAfterItsEntries) {
  TempFolder tree;
  tree.write("keep/a/1");
  tree.write("skip/2");
  tree.folder("vanishing");
  std::vector<std::string> events;
  const std::string root = tree.str();
  const auto relative = [&](const std::string& path) { return path.substr(root.size() + 1); };
  WalkOptions options{.max_depth = 10};
  options.leave_folder = [&](const WalkEntry& folder, bool listed) {
    events.push_back("leave " + relative(folder.path) + (listed ? "" : " unlisted"));
  };
  sequential_walk(root, options, [&](const WalkEntry& item) {
    events.push_back(relative(item.path));
    // A folder that disappears between its listing and its opening is still closed once.
    if (item.entry.name == "vanishing") std::filesystem::remove(item.path);
    return item.entry.name == "skip" ? WalkControl::Skip : WalkControl::Continue;
  });
  const auto at = [&](const std::string& event) {
    const auto found = std::find(events.begin(), events.end(), event);
    EXPECT_NE(found, events.end()) << event;
    return found - events.begin();
  };
  EXPECT_EQ(std::count(events.begin(), events.end(), "skip/2"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "leave skip"), 0);
  EXPECT_LT(at("keep/a/1"), at("leave keep/a"));
  EXPECT_EQ(at("leave keep/a") + 1, at("leave keep"));
  EXPECT_EQ(at("vanishing") + 1, at("leave vanishing unlisted"));
  EXPECT_EQ(events.size(), 8u);
}

TEST(WalkTree, ListingFirstLetsTheVisitorRemoveWhatItVisits) {
  TempFolder tree;
  for (int i = 0; i < 300; ++i) tree.write("sub/f" + std::to_string(i));
  int removed = 0;
  WalkOptions options{.max_depth = 2, .list_before_visiting = true};
  options.leave_folder = [&](const WalkEntry& folder, bool) {
    EXPECT_TRUE(folder.folder.remove_empty_child(folder.entry.name));
  };
  sequential_walk(tree.str(), options, [&](const WalkEntry& item) {
    if (item.entry.kind == EntryKind::File && item.folder.remove_entry(item.entry.name)) ++removed;
    return WalkControl::Continue;
  });
  EXPECT_EQ(removed, 300);
  EXPECT_TRUE(std::filesystem::is_empty(tree.path()));
}

TEST(FolderRemoval, AsExaminedTakesOnlyTheFileThatWasListed) {
  TempFolder tree;
  for (const char* name : {"same.tmp", "grown.tmp", "replaced.tmp", "other.tmp"}) tree.write(name);
  const auto folder = platform::Folder::open(tree.str());
  ASSERT_TRUE(folder);
  std::map<std::string, platform::FolderEntry> seen;
  folder->list(platform::ListDetail::Everything, [&](const platform::FolderEntry& entry) {
    seen[entry.name] = entry;
    return true;
  });
  tree.write("grown.tmp", "written since");
  std::filesystem::rename(tree.path() / "other.tmp", tree.path() / "replaced.tmp");
  EXPECT_TRUE(folder->remove_entry_as_examined(seen.at("same.tmp")));
  EXPECT_FALSE(folder->remove_entry_as_examined(seen.at("grown.tmp")));
  EXPECT_FALSE(folder->remove_entry_as_examined(seen.at("replaced.tmp")));
  EXPECT_FALSE(std::filesystem::exists(tree.path() / "same.tmp"));
  EXPECT_TRUE(std::filesystem::exists(tree.path() / "grown.tmp"));
  EXPECT_TRUE(std::filesystem::exists(tree.path() / "replaced.tmp"));
}

// The kernel's pseudo file systems are recognised by identity, however a path spells them.
TEST(WalkTree, AStartFolderThatIsALinkIsWalkedWhereItLeadsAndLinksBelowStayUnfollowed) {
  TempFolder place;
  TempFolder outside;
  outside.write("secret.txt");
  place.write("real-cache/app/data.bin");
  std::filesystem::create_directory_symlink(place.path() / "real-cache", place.path() / "cache");
  std::filesystem::create_directory_symlink(outside.path(), place.path() / "real-cache/app/out");
  std::vector<std::string> paths;
  sequential_walk(place.str() + "/cache", WalkOptions{.max_depth = 10}, [&](const WalkEntry& item) {
    paths.push_back(item.path);
    return WalkControl::Continue;
  });
  std::sort(paths.begin(), paths.end());
  const std::string real = place.str() + "/real-cache";
  EXPECT_EQ(paths,
            (std::vector<std::string>{real + "/app", real + "/app/data.bin", real + "/app/out"}));
}

TEST(WalkTree, AFolderLeftOutByIdentityIsNeitherVisitedNorEnteredWhereverItIsMet) {
  TempFolder tree;
  tree.write("ours/settings.json");
  tree.write("other/file.txt");
  struct stat ours {};
  ASSERT_EQ(stat((tree.path() / "ours").c_str(), &ours), 0);
  const platform::FileIdentity own{static_cast<std::uint64_t>(ours.st_dev),
                                   static_cast<std::uint64_t>(ours.st_ino)};
  const auto left_out = [&](const platform::FileIdentity& folder) { return folder == own; };
  // Met below the start, and as the start itself (spelled another way).
  for (const std::string& root : {tree.str(), tree.str() + "/other/../ours"}) {
    std::vector<std::string> paths;
    WalkBuilder(root).max_depth(10).left_out_folder(left_out).build().run(
        [&](const WalkEntry& item) {
          paths.push_back(item.path.substr(root.size()));
          return WalkControl::Continue;
        });
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, root == tree.str() ? (std::vector<std::string>{"/other", "/other/file.txt"})
                                        : std::vector<std::string>{})
        << root;
  }
}

TEST(PseudoFileSystems, TheSystemsOwnAreRecognisedWhateverTheSpelling) {
  for (const char* path : {"/proc", "/sys", "/dev", "//proc", "/usr/../sys"}) {
    EXPECT_TRUE(platform::is_pseudo_filesystem_folder(path)) << path;
  }
  for (const char* path : {"/", "/proc/1", "/home/proc", "/runner", "/usr", "proc"}) {
    EXPECT_FALSE(platform::is_pseudo_filesystem_folder(path)) << path;
  }
}

TEST(PseudoFileSystems, NoWalkEntersOrReportsThemWhateverItsStartFolder) {
  TempFolder root;
  for (const char* kernel : {"proc", "sys", "dev", "run"}) {
    root.write(std::string(kernel) + "/inside/x.tmp");
  }
  root.write("home/proc/own.tmp");  // a folder of the same name elsewhere is ordinary
  platform::linux_side::set_system_root(root.str());
  for (const std::string& start : {root.str(), root.str() + "/home/..", root.str() + "/"}) {
    std::vector<std::string> seen;
    sequential_walk(start, WalkOptions{.max_depth = 10}, [&](const WalkEntry& item) {
      seen.push_back(item.path.substr(start.size()));
      return WalkControl::Continue;
    });
    std::sort(seen.begin(), seen.end());
    const std::string slash = start.back() == '/' ? "" : "/";
    EXPECT_EQ(seen, (std::vector<std::string>{slash + "home", slash + "home/proc",
                                              slash + "home/proc/own.tmp"}))
        << start;
  }
  platform::linux_side::set_system_root("");
}

}  // namespace
}  // namespace brivantor
