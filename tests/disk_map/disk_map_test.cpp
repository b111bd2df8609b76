#include "commands/disk_map/disk_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/command_table.h"
#include "support/console_capture.h"
#include "support/recorded_events.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::RecordedEvents;
using testing::ScopedEnv;
using testing::TempFolder;

MapNode sized(const std::string& name, std::uint64_t size, MapKind kind = MapKind::File) {
  MapNode node = file_node(name, size, size + 1);
  if (kind == MapKind::Folder) {
    node.kind = MapKind::Folder;
    node.files = 3;
    node.folders = 2;
  }
  return node;
}

std::vector<std::string> names_of(const std::vector<MapNode>& nodes) {
  std::vector<std::string> names;
  for (const MapNode& node : nodes) names.push_back(node.name);
  return names;
}

// Allocated bytes as du counts them, read the way the test's own files landed on this disk.
std::uint64_t allocated(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(lstat(file.c_str(), &info), 0);
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

const MapNode* child_named(const MapNode& node, const std::string& name) {
  if (!node.children) return nullptr;
  for (const MapNode& child : *node.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

TEST(LargestChildren, KeepsTheLargestInOrderAndSumsTheRestIntoOneEntry) {
  struct Case {
    std::size_t keep;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {3, {"g", "e", "a", "…"}},
      {7, {"g", "e", "a", "c", "b", "d", "f"}},
      {20, {"g", "e", "a", "c", "b", "d", "f"}},
      {0, {"…"}},
  };
  for (const Case& c : cases) {
    LargestChildren children(c.keep);
    // Equal sizes fall back to names, so the order does not depend on the listing's.
    children.add(sized("d", 3));
    children.add(sized("a", 7, MapKind::Folder));
    children.add(sized("f", 1));
    children.add(sized("c", 5));
    children.add(sized("g", 9));
    children.add(sized("b", 3));
    children.add(sized("e", 8, MapKind::Folder));
    const std::vector<MapNode> kept = std::move(children).finish();
    EXPECT_EQ(names_of(kept), c.names) << "keep " << c.keep;
    if (kept.back().name != kRestName) continue;
    const MapNode& rest = kept.back();
    EXPECT_EQ(rest.kind, MapKind::Rest);
    std::uint64_t folded = 0;
    for (std::uint64_t size : {9, 8, 7, 5, 3, 3, 1}) folded += size;
    for (const MapNode& node : kept) {
      if (node.kind != MapKind::Rest) folded -= node.size;
    }
    EXPECT_EQ(rest.size, folded) << "keep " << c.keep;
  }
}

TEST(LargestChildren, FoldedFoldersCountThemselvesAndTheirContents) {
  LargestChildren children(1);
  children.add(sized("big", 100));
  children.add(sized("dir", 10, MapKind::Folder));  // 3 files, 2 folders below
  children.add(sized("small", 1));
  LargestChildren more(1);
  more.add(sized("other", 2));
  more.add(sized("tiny", 1));
  children.merge(std::move(more));
  const auto kept = std::move(children).finish();
  ASSERT_EQ(names_of(kept), (std::vector<std::string>{"big", "…"}));
  EXPECT_EQ(kept[1].size, 10U + 1 + 2 + 1);
  EXPECT_EQ(kept[1].apparent_size, 11U + 2 + 3 + 2);
  EXPECT_EQ(kept[1].files, 3U + 1 + 1 + 1);
  EXPECT_EQ(kept[1].folders, 3U);
}

TEST(LargestChildren, FoldersTooSmallToSeeComeWithoutTheirChildren) {
  auto folder = [](const std::string& name, std::uint64_t size, std::vector<MapNode> children) {
    MapNode node{name, MapKind::Folder, size, size, 0, 0, std::move(children)};
    return node;
  };
  MapNode root = folder("root", 100'000,
                        {folder("big", 99'000, {folder("inner", 500, {sized("x", 500)})}),
                         folder("speck", 99, {sized("y", 99)}), sized("file", 1)});
  drop_unseen_children(root);
  const MapNode& big = (*root.children)[0];
  ASSERT_TRUE(big.children);
  EXPECT_TRUE((*big.children)[0].children) << "500 bytes is half a percent of the whole";
  EXPECT_FALSE((*root.children)[1].children) << "99 bytes is below a thousandth";
}

Answer run_map(const Json& args, EventSink& window) {
  const auto table = command_table();
  const auto row = std::find_if(table.begin(), table.end(), [](const Command& command) {
    return command.name == "disk_map_cmd";
  });
  EXPECT_NE(row, table.end());
  return run_command(*row, args, window);
}

// docs/ holds two levels of folders below it; a file with two names, links, a FIFO and a sparse
// file sit around them.
class DiskMapTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("docs/a.txt", std::string(1000, 'a'));
    root.write("docs/deep/b.bin", std::string(5000, 'b'));
    root.write("docs/deep/deeper/c.bin", std::string(300, 'c'));
    root.write("docs/hard1", std::string(20000, 'h'));
    fs::create_hard_link(root.path() / "docs/hard1", root.path() / "hard2");
    root.sparse("video.iso", 10'000'000);
    root.folder("music");
    outside.write("huge.bin", std::string(50000, 'o'));
    fs::create_directory_symlink(outside.path(), root.path() / "link-out");
    fs::create_symlink(root.path() / "docs/a.txt", root.path() / "link-file");
    ASSERT_EQ(mkfifo((root.path() / "fifo").c_str(), 0600), 0);
  }

  std::uint64_t allocated_of(std::initializer_list<const char*> files) const {
    std::uint64_t sum = 0;
    for (const char* file : files) sum += allocated(root.path() / file);
    return sum;
  }
  // Folders count their own listing, as du counts it.
  std::uint64_t apparent_of(std::initializer_list<const char*> entries) const {
    std::uint64_t sum = 0;
    for (const char* entry : entries) {
      struct stat info {};
      EXPECT_EQ(lstat((root.path() / entry).c_str(), &info), 0);
      sum += static_cast<std::uint64_t>(info.st_size);
    }
    return sum;
  }

  TempFolder root;
  TempFolder outside;
  // Maps through the command are kept for the next one: in the test's own cache, never the
  // cache of whoever runs the tests.
  TempFolder cache;
  ScopedEnv cache_home{"XDG_CACHE_HOME", cache.str()};
};

TEST_F(DiskMapTree, SizesEveryRegularFileOnceAndFollowsNoLink) {
  const auto walked = walk_disk_map(root.str(), MapWalkSettings{.depth = 2, .children = 24}, {});
  ASSERT_TRUE(walked);
  const MapNode& tree = walked->tree;
  EXPECT_EQ(tree.name, root.str());
  EXPECT_EQ(tree.kind, MapKind::Folder);
  EXPECT_EQ(tree.files, 6U);    // a, b, c, hard1, hard2, video.iso
  EXPECT_EQ(tree.folders, 4U);  // docs, deep, deeper, music
  EXPECT_EQ(tree.apparent_size,
            1000U + 5000 + 300 + 20000 + 10'000'000 +
                apparent_of({".", "docs", "docs/deep", "docs/deep/deeper", "music"}));
  EXPECT_EQ(tree.size,
            allocated_of({"docs/a.txt", "docs/deep/b.bin", "docs/deep/deeper/c.bin", "docs/hard1",
                          "video.iso", ".", "docs", "docs/deep", "docs/deep/deeper", "music"}));
  EXPECT_EQ(walked->unreadable, 0U);
  EXPECT_FALSE(walked->cancelled);

  // Links, the FIFO and nothing from the outside folder.
  ASSERT_TRUE(tree.children);
  std::vector<std::string> names = names_of(*tree.children);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"docs", "hard2", "music", "video.iso"}));
  for (std::size_t i = 1; i < tree.children->size(); ++i) {
    EXPECT_GE((*tree.children)[i - 1].size, (*tree.children)[i].size);
  }

  const MapNode* docs = child_named(tree, "docs");
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->files, 4U);
  EXPECT_EQ(docs->folders, 2U);
  const MapNode* deep = child_named(*docs, "deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->apparent_size, 5300U + apparent_of({"docs/deep", "docs/deep/deeper"}));
  EXPECT_EQ(deep->size, allocated_of({"docs/deep/b.bin", "docs/deep/deeper/c.bin", "docs/deep",
                                      "docs/deep/deeper"}));
  EXPECT_FALSE(deep->children) << "below the levels asked for";
  const MapNode* music = child_named(tree, "music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->size, allocated_of({"music"}));
  EXPECT_EQ(music->files, 0U);
}

TEST_F(DiskMapTree, OnlyTheLevelsAndChildrenAskedForAreKept) {
  const auto walked = walk_disk_map(root.str(), MapWalkSettings{.depth = 1, .children = 1}, {});
  ASSERT_TRUE(walked);
  const MapNode& tree = walked->tree;
  ASSERT_TRUE(tree.children);
  ASSERT_EQ(tree.children->size(), 2U);
  const MapNode& rest = (*tree.children)[1];
  EXPECT_EQ(rest.name, kRestName);
  // Beside its children, the root holds only its own listing.
  EXPECT_EQ(rest.size + (*tree.children)[0].size + allocated_of({"."}), tree.size);
  EXPECT_EQ(rest.files + (*tree.children)[0].files, tree.files);
  for (const MapNode& child : *tree.children) EXPECT_FALSE(child.children);

  const auto bare = walk_disk_map(root.str(), MapWalkSettings{.depth = 0}, {});
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->tree.children);
  EXPECT_EQ(bare->tree.apparent_size, tree.apparent_size);
}

TEST_F(DiskMapTree, UnreadableFolderCountsAsEmptyAndIsCounted) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  root.write("locked/secret.bin", std::string(4000, 's'));
  fs::permissions(root.path() / "locked", fs::perms::none);
  const auto walked = walk_disk_map(root.str(), MapWalkSettings{}, {});
  ASSERT_TRUE(walked);
  EXPECT_EQ(walked->unreadable, 1U);
  const MapNode* locked = child_named(walked->tree, "locked");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->size, 0U);
  EXPECT_EQ(locked->files, 0U);
  EXPECT_EQ(walked->tree.files, 6U);
}

TEST_F(DiskMapTree, StartFolderThatIsALinkIsResolvedOnce) {
  const fs::path start = outside.path() / "to-root";
  fs::create_directory_symlink(root.path(), start);
  const auto walked = walk_disk_map(start.string(), MapWalkSettings{}, {});
  ASSERT_TRUE(walked);
  EXPECT_EQ(walked->tree.files, 6U);
  EXPECT_FALSE(walk_disk_map((root.path() / "nowhere").string(), MapWalkSettings{}, {}));
  EXPECT_FALSE(walk_disk_map((root.path() / "docs/a.txt").string(), MapWalkSettings{}, {}));
}

TEST(DiskMapWalk, DeepNestingNeitherOverflowsNorRunsOutOfHandles) {
  TempFolder root;
  constexpr int kLevels = 1500;
  // Built one level at a time from the level above: the whole path is longer than a path may be.
  int level = open(root.path().c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < kLevels; ++i) {
    ASSERT_EQ(mkdirat(level, "d", 0700), 0);
    const int below = openat(level, "d", O_RDONLY | O_DIRECTORY);
    close(level);
    level = below;
  }
  const int leaf = openat(level, "leaf", O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(leaf, 0);
  close(leaf);
  close(level);
  const auto walked =
      walk_disk_map(root.str(), MapWalkSettings{.depth = kLevels + 1, .children = 24}, {});
  ASSERT_TRUE(walked);
  EXPECT_EQ(walked->tree.folders, static_cast<std::uint64_t>(kLevels));
  EXPECT_EQ(walked->tree.files, 1U);
  EXPECT_EQ(walked->unreadable, 0U);
  EXPECT_NO_THROW((void)json_text(to_json(walked->tree)));
}

TEST(DiskMapWalk, ParallelWalkAddsUpLikeASingleThread) {
  TempFolder root;
  for (int a = 0; a < 8; ++a) {
    for (int b = 0; b < 8; ++b) {
      for (int f = 0; f < 5; ++f) {
        root.write("a" + std::to_string(a) + "/b" + std::to_string(b) + "/f" + std::to_string(f),
                   std::string(static_cast<std::size_t>(100 * (a + 1) + f), 'x'));
      }
    }
  }
  const auto one = walk_disk_map(root.str(), MapWalkSettings{.workers = 1}, {});
  const auto many = walk_disk_map(root.str(), MapWalkSettings{.workers = 0}, {});
  ASSERT_TRUE(one && many);
  EXPECT_EQ(json_text(to_json(one->tree)), json_text(to_json(many->tree)));
  EXPECT_EQ(many->tree.files, 320U);
  EXPECT_EQ(many->tree.folders, 72U);
}

TEST_F(DiskMapTree, CommandAnswersTheTreeAndReportsProgress) {
  RecordedEvents window{"disk-map-progress"};
  ConsoleCapture console;
  const Answer answer = run_map(Json{{"rootPath", root.str()}, {"depth", 1}}, window);
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  const Json& value = answer.value();
  EXPECT_EQ(value["root_path"], root.str());
  EXPECT_EQ(value["unreadable"], 0);
  const Json& tree = value["tree"];
  std::vector<std::string> keys;
  for (const auto& item : tree.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "kind", "size", "apparent_size", "files",
                                            "folders", "children"}));
  EXPECT_EQ(tree["kind"], "folder");
  EXPECT_EQ(tree["files"], 6);
  const Json& first = tree["children"][0];
  EXPECT_EQ(first["children"], nullptr);

  // The first folder listed is reported at once; the pace keeps the rest of a quick walk quiet.
  ASSERT_FALSE(window.payloads.empty());
  const Json& progress = window.payloads.front();
  EXPECT_TRUE(progress.contains("entries") && progress.contains("bytes"));
  EXPECT_TRUE(progress["currentFolder"].get<std::string>().starts_with(root.str()));
}

TEST_F(DiskMapTree, ArgumentsDefaultToTheHomeFolderAndRefuseWrongTypes) {
  RecordedEvents window{"disk-map-progress"};
  ConsoleCapture console;
  ScopedEnv home("HOME", root.str());
  for (const Json& args : {Json::object(), Json{{"rootPath", ""}}, Json{{"rootPath", nullptr}}}) {
    const Answer answer = run_map(args, window);
    ASSERT_TRUE(answer.is_ok()) << args.dump() << " " << answer.error();
    EXPECT_EQ(answer.value()["root_path"], root.str());
    // Four levels by default: docs/deep/deeper is level 3 and lists its file.
    const Json& tree = answer.value()["tree"];
    EXPECT_EQ(tree["files"], 6);
  }
  const Answer wrong = run_map(Json{{"depth", "2"}}, window);
  ASSERT_FALSE(wrong.is_ok());
  EXPECT_NE(wrong.error().find("`depth`"), std::string::npos) << wrong.error();
  const Answer missing = run_map(Json{{"rootPath", (root.path() / "nowhere").string()}}, window);
  ASSERT_FALSE(missing.is_ok());
  EXPECT_NE(missing.error().find("nowhere"), std::string::npos);
}

TEST_F(DiskMapTree, StopEndsTheMapsUnderWayButNotTheNextOne) {
  ConsoleCapture console;
  CancelSource cancel;
  RecordedEvents stopping{"disk-map-progress"};
  stopping.on_event = [&] { cancel.cancel(); };
  const Answer stopped = disk_map(DiskMapRequest{root.str()}, cancel, stopping);
  EXPECT_TRUE(stopped.is_ok()) << stopped.error();
  EXPECT_EQ(stopped.value()["status"], "cancelled");
  EXPECT_EQ(stopped.value()["tree"], nullptr);

  RecordedEvents window{"disk-map-progress"};
  const Answer next = disk_map(DiskMapRequest{root.str()}, cancel, window);
  ASSERT_TRUE(next.is_ok()) << next.error();
  EXPECT_EQ(next.value()["status"], "completed");

  const auto table = command_table();
  const auto row = std::find_if(table.begin(), table.end(), [](const Command& command) {
    return command.name == "cancel_disk_map_cmd";
  });
  ASSERT_NE(row, table.end());
  EXPECT_TRUE(row->answered_at_once);
  const std::uint64_t before = process_map_cancel().generation();
  EXPECT_EQ(run_command(*row, Json::object(), window).value(), true);
  EXPECT_EQ(process_map_cancel().generation(), before + 1);
}

TEST_F(DiskMapTree, ShowsFoldersAndTheFolderOfAFileButNeverALink) {
  // A stand-in for the desktop's opener records what it was given.
  TempFolder bin;
  const fs::path opener = bin.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  ScopedEnv path("PATH", bin.str());

  EXPECT_TRUE(show_in_file_manager((root.path() / "docs").string()).is_ok());
  EXPECT_TRUE(show_in_file_manager((root.path() / "docs/deep/b.bin").string()).is_ok());
  // A trailing slash would make the system follow the link.
  for (const char* refused :
       {"link-out", "link-out/", "link-out//", "link-file", "fifo", "nowhere"}) {
    const Answer answer = show_in_file_manager((root.path() / refused).string());
    ASSERT_FALSE(answer.is_ok()) << refused;
    EXPECT_TRUE(answer.error().starts_with("Dossier introuvable : ")) << answer.error();
  }
  std::ifstream log(opener.string() + ".log");
  std::stringstream opened;
  opened << log.rdbuf();
  EXPECT_EQ(opened.str(),
            (root.path() / "docs").string() + "\n" + (root.path() / "docs/deep").string() + "\n");
}

}  // namespace
}  // namespace brivantor
