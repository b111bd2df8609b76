#include "commands/walk/folder_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "support/temp_folder.h"

namespace brivantor {
namespace {

using platform::EntryKind;
using testing::TempFolder;

struct Seen {
  std::map<std::string, std::pair<EntryKind, int>> entries;  // relative path -> kind, depth
  std::vector<std::string> order;
};

Seen walk(const TempFolder& tree, int max_depth) {
  Seen seen;
  const std::string root = tree.str();
  walk_tree(root, WalkOptions{.max_depth = max_depth}, [&](const WalkEntry& item) {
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
  const bool finished = walk_tree(tree.str(), WalkOptions{.max_depth = 1}, [&](const WalkEntry&) {
    return ++visited == 5 ? WalkControl::Stop : WalkControl::Continue;
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(visited, 5);
  EXPECT_TRUE(walk_tree(tree.str() + "/missing", WalkOptions{.max_depth = 3},
                        [](const WalkEntry&) { return WalkControl::Continue; }));
}

}  // namespace
}  // namespace brivantor
