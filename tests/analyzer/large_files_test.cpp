#include "commands/analyzer/large_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "commands/analyzer/analyzer.h"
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

constexpr std::uint64_t MB = 1'000'000;

// Gives the files of `home` the sizes in the order in which the home walk meets them (listing
// order is the file system's own, so it is read back rather than assumed).
std::vector<fs::path> size_in_walk_order(const TempFolder& home,
                                         const std::vector<std::uint64_t>& sizes) {
  for (std::size_t i = 0; i < sizes.size(); ++i) home.write("d/f" + std::to_string(i), "");
  std::vector<fs::path> order;
  home_walk(home.str(), [&](const WalkEntry& item) {
    if (item.entry.kind == platform::EntryKind::File) order.emplace_back(item.path);
    return WalkControl::Continue;
  });
  for (std::size_t i = 0; i < sizes.size(); ++i) fs::resize_file(order.at(i), sizes[i]);
  return order;
}

// What df gains when the file's last name goes: its allocated blocks, not its length.
std::uint64_t on_disk(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

std::string tally_text(std::uint64_t deleted, std::uint64_t freed) {
  return R"({"deleted":)" + std::to_string(deleted) + R"(,"freed":)" + std::to_string(freed) + "}";
}

std::vector<std::uint64_t> sizes_of(const Answer& answer) {
  std::vector<std::uint64_t> sizes;
  for (const Json& file : answer.value()) sizes.push_back(file["size"].get<std::uint64_t>());
  return sizes;
}

TEST(LargeFiles, KeepsTheLargestOfTheWholeWalkWhateverTheLimit) {
  struct Case {
    std::vector<std::uint64_t> walk_order;
    std::uint32_t limit;
    std::vector<std::uint64_t> answer;
  };
  const Case cases[] = {
      {{150 * MB, 120 * MB, 300 * MB}, 100, {300 * MB, 150 * MB, 120 * MB}},
      {{150 * MB, 120 * MB, 300 * MB}, 2, {300 * MB, 150 * MB}},  // the largest is met last
      {{110 * MB, 120 * MB, 130 * MB, 140 * MB, 150 * MB, 160 * MB, 101 * MB},
       2,
       {160 * MB, 150 * MB}},  // more finds than twice the limit
      {{150 * MB, 300 * MB, 120 * MB, 300 * MB}, 1, {300 * MB}},
      {{150 * MB, 120 * MB, 300 * MB}, 0, {}},
      {{100 * MB, 100 * MB + 1, 50 * MB}, 10, {100 * MB + 1}},  // strictly above the threshold
  };
  for (const Case& c : cases) {
    TempFolder home;
    size_in_walk_order(home, c.walk_order);
    ScopedEnv env("HOME", home.str());
    const Answer answer = find_large_files(c.limit, nullptr);
    ASSERT_TRUE(answer.is_ok());
    EXPECT_EQ(sizes_of(answer), c.answer) << "limit " << c.limit;
  }
}

// The window's search keeps the home walk's depth; the command line asks for every level, and
// finds a file of 4.3 GB five folders down that the window's search never reaches.
TEST(LargeFiles, EveryLevelReachesTheLargestFilesDeepDown) {
  TempFolder home;
  home.sparse("a/b/c/d/e/disk.img", 4'300'000'000);
  home.sparse("a/b/c/d/e/f/g/movie.mkv", 5'960'000'000);
  home.sparse("top.iso", 200 * MB);
  home.sparse("a/b/mid.iso", 300 * MB);
  ScopedEnv env("HOME", home.str());

  EXPECT_EQ(sizes_of(find_large_files(3, nullptr)),
            (std::vector<std::uint64_t>{300 * MB, 200 * MB}));
  EXPECT_EQ(sizes_of(find_large_files(3, nullptr, large_file_depth(UINT32_MAX))),
            (std::vector<std::uint64_t>{5'960'000'000, 4'300'000'000, 300 * MB}));
  EXPECT_EQ(sizes_of(find_large_files(3, nullptr, large_file_depth(6))),
            (std::vector<std::uint64_t>{4'300'000'000, 300 * MB, 200 * MB}));
  EXPECT_EQ(large_file_depth(std::nullopt), kHomeWalkDepth);
}

TEST(LargeFiles, EqualSizesKeepWalkOrderAndRecordsHaveTheirFields) {
  TempFolder home;
  const auto order = size_in_walk_order(home, {157'286'400, 157'286'400});
  struct timespec times[2] = {{0, UTIME_OMIT}, {1706692500, 999'999'999}};
  ASSERT_EQ(utimensat(AT_FDCWD, order[0].c_str(), times, 0), 0);
  struct timespec before_1970[2] = {{0, UTIME_OMIT}, {-86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, order[1].c_str(), before_1970, 0), 0);
  ScopedEnv env("HOME", home.str());

  const Answer answer = find_large_files(10, nullptr);

  ASSERT_TRUE(answer.is_ok());
  ASSERT_EQ(answer.value().size(), 2u);
  const Json& first = answer.value()[0];
  EXPECT_EQ(json_text(first), R"({"path":")" + order[0].string() +
                                  R"(","size":157286400,"size_mb":150.0,)"
                                  R"("modified":"2024-01-31T09:15:00Z"})");
  const Json& second = answer.value()[1];
  EXPECT_EQ(second["path"], order[1].string());
  // Dated before 1970: the current time stands in.
  EXPECT_GE(second["modified"].get<std::string>(), "2025");
}

TEST(LargeFiles, WrittenAnswerIsTheTreesTextForAwkwardNames) {
  TempFolder home;
  const std::string names[] = {"q\"uote.iso",     "back\\slash.iso", "ctl\x01\x1f\x7f\t\n.iso",
                               "caf\xC3\xA9.iso", "bad\xFF\xFE.iso", "cut\xC3.iso"};
  Json expected = Json::array();
  std::uint64_t size = 100 * MB + 7;
  for (const std::string& name : names) {  // each smaller than the one before
    const fs::path file = home.sparse("d/" + name, --size);
    struct timespec times[2] = {{0, UTIME_OMIT}, {1709284542, 5'000'000}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // The former answer, value by value.
    expected.push_back(Json{{"path", escape_path(file.string())},
                            {"size", size},
                            {"size_mb", static_cast<double>(size) / 1'048'576.0},
                            {"modified", "2024-03-01T09:15:42Z"}});
  }
  ScopedEnv env("HOME", home.str());

  const Answer answer = find_large_files(100, nullptr);
  const auto records = find_large_file_records(100, nullptr);

  ASSERT_TRUE(answer.is_ok());
  ASSERT_TRUE(records);
  const std::string expected_text = json_text(expected);
  EXPECT_EQ(answer.text(), expected_text);
  EXPECT_EQ(json_text(records->to_json()), expected_text);
  EXPECT_NE(expected_text.find("/d/bad\xEF\xBF\xBD"
                               "ff\xEF\xBF\xBD"
                               "fe.iso\",\"size\":100000002,"
                               "\"size_mb\":95.36743354797363,"),
            std::string::npos);
  EXPECT_NE(expected_text.find(R"(/d/ctl\u0001\u001f)"
                               "\x7f"
                               R"(\t\n.iso")"),
            std::string::npos);
  EXPECT_NE(expected_text.find(R"(/d/q\"uote.iso")"), std::string::npos);
}

TEST(LargeFiles, ProgressEveryFiftyEntriesFoldersIncluded) {
  struct Case {
    int files, folders;  // entries = files + folders
    std::vector<std::uint32_t> counts;
  };
  const Case cases[] = {{48, 1, {}}, {110, 10, {50, 100}}};
  for (const Case& c : cases) {
    TempFolder home;
    for (int i = 0; i < c.folders; ++i) home.folder("sub" + std::to_string(i));
    home.sparse("sub0/big.bin", 200 * MB);
    for (int i = 1; i < c.files; ++i) {
      home.write("sub" + std::to_string(i % c.folders) + "/f" + std::to_string(i));
    }
    ScopedEnv env("HOME", home.str());
    RecordedEvents window{"scan-progress"};

    const Answer answer = find_large_files(100, &window);

    ASSERT_TRUE(answer.is_ok());
    std::vector<std::uint32_t> counts;
    for (const Json& payload : window.payloads) {
      counts.push_back(payload["filesScanned"].get<std::uint32_t>());
      EXPECT_LE(payload["filesFound"].get<std::uint32_t>(), 1u);
      EXPECT_EQ(payload.size(), 2u);
    }
    EXPECT_EQ(counts, c.counts) << c.files + c.folders << " entries";
    EXPECT_EQ(sizes_of(answer), std::vector<std::uint64_t>{200 * MB});
  }
}

TEST(DeleteFiles, CountsWhatWentAndReportsEachFailure) {
  TempFolder tree;
  const fs::path file = tree.write("a.bin", std::string(1000, 'x'));
  const fs::path read_only = tree.write("ro.bin", std::string(10, 'x'));
  fs::permissions(read_only, fs::perms::owner_read);
  const fs::path folder = tree.folder("folder");
  tree.write("folder/inside.txt", "stay");
  const fs::path held = tree.write("held.bin", "held");
  std::ifstream open_file(held);
  ASSERT_TRUE(open_file.is_open());
  ASSERT_EQ(mkfifo((tree.path() / "pipe").c_str(), 0600), 0);
  TempFolder outside;
  const fs::path target = outside.write("target.txt", "target");
  fs::create_symlink(target, tree.path() / "link");
  const std::string missing = (tree.path() / "missing.bin").string();
  const std::uint64_t freed = on_disk(file) + on_disk(read_only);
  ConsoleCapture console;

  const DeletionTally tally =
      delete_files({file.string(), missing, read_only.string(), folder.string(), held.string(),
                    (tree.path() / "pipe").string(), (tree.path() / "link").string()});

  EXPECT_EQ(json_text(to_json(tally)), tally_text(2, freed));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(read_only));
  EXPECT_TRUE(fs::exists(tree.path() / "folder/inside.txt"));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(fs::symlink_status(tree.path() / "pipe")));
  EXPECT_TRUE(fs::exists(fs::symlink_status(tree.path() / "link")));  // only regular files go
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(
      console.errors(),
      (std::vector<std::string>{
          "Erreur lors de la lecture des métadonnées de " + missing + ": No such file or directory",
          "Erreur lors de la suppression de " + folder.string() + ": Is a directory",
          "Erreur lors de la suppression de " + held.string() +
              ": the file is in use by another process",
          "Erreur lors de la suppression de " + (tree.path() / "pipe").string() +
              ": not a regular file",
          "Erreur lors de la suppression de " + (tree.path() / "link").string() +
              ": a symbolic link, not a regular file",
      }));

  EXPECT_EQ(json_text(to_json(delete_files({}))), R"({"deleted":0,"freed":0})");
}

TEST(DeleteFiles, NeverFollowsALinkAmongTheFoldersOfAPath) {
  TempFolder tree;
  TempFolder outside;
  const fs::path victim = outside.write("docs/keep.txt", "keep");
  tree.write("cache/old/keep.txt", "junk");
  // Between the scan and the deletion, a folder of the listed path becomes a link elsewhere.
  fs::remove_all(tree.path() / "cache/old");
  fs::create_symlink(outside.path() / "docs", tree.path() / "cache/old");
  fs::create_symlink(outside.path(), tree.path() / "up");
  const std::string swapped = (tree.path() / "cache/old/keep.txt").string();
  const std::string through_start = (tree.path() / "up/docs/keep.txt").string();
  ConsoleCapture console;

  const DeletionTally tally = delete_files({swapped, through_start});

  EXPECT_EQ(json_text(to_json(tally)), R"({"deleted":0,"freed":0})");
  EXPECT_TRUE(fs::exists(victim));
  const std::string refused = ": a folder of the path is a symbolic link";
  EXPECT_EQ(console.errors(),
            (std::vector<std::string>{
                "Erreur lors de la lecture des métadonnées de " + swapped + refused,
                "Erreur lors de la lecture des métadonnées de " + through_start + refused}));
}

TEST(DeleteFiles, FreesAFilesBytesOnlyWithItsLastName) {
  TempFolder tree;
  const fs::path first = tree.write("a/first.bin", std::string(700, 'x'));
  const fs::path second = tree.path() / "b/second.bin";
  fs::create_directories(second.parent_path());
  fs::create_hard_link(first, second);
  const fs::path single = tree.write("c/single.bin", std::string(30, 'x'));
  const std::uint64_t both = on_disk(first) + on_disk(single);
  ConsoleCapture console;

  // The first name frees nothing; the second takes the data with it.
  EXPECT_EQ(json_text(to_json(delete_files({first.string()}))), R"({"deleted":1,"freed":0})");
  EXPECT_EQ(json_text(to_json(delete_files({second.string(), single.string()}))),
            tally_text(2, both));
  // Relative paths, dots and repeated slashes are walked the same way.
  const fs::path relative = tree.write("d/rel.bin", std::string(5, 'x'));
  const std::uint64_t relative_blocks = on_disk(relative);
  const auto here = fs::current_path();
  fs::current_path(tree.path());
  const DeletionTally tally = delete_files({"d//./rel.bin", "d/rel.bin/"});
  fs::current_path(here);
  EXPECT_EQ(json_text(to_json(tally)), tally_text(1, relative_blocks));
  EXPECT_FALSE(fs::exists(relative));
}

// A sparse disk image 700 MB long holds a few blocks: deleting it frees those, as df sees it,
// never its length.
TEST(DeleteFiles, FreesWhatTheFileHeldOnDiskNotItsLength) {
  TempFolder tree;
  const fs::path image = tree.write("disk.iso", "");
  {
    std::ofstream out(image, std::ios::binary);
    out.seekp(700 * MB - 1);
    out.put('x');
  }
  const std::uint64_t held = on_disk(image);
  ASSERT_EQ(fs::file_size(image), 700 * MB);
  ASSERT_LT(held, 1 * MB) << "the file system here does not keep holes";

  const DeletionTally tally = delete_files({image.string()});

  EXPECT_EQ(json_text(to_json(tally)), tally_text(1, held));
  EXPECT_FALSE(fs::exists(image));
}

}  // namespace
}  // namespace brivantor

namespace brivantor {
namespace {

TEST(LargeFileCommands, RejectBadArgumentsBeforeRunning) {
  const auto table = command_table();
  const auto row = [&](const std::string& name) {
    for (const Command& command : table) {
      if (command.name == name) return command;
    }
    ADD_FAILURE() << name;
    return Command{};
  };
  NoEvents window;
  const struct {
    const char* command;
    const char* args;
    const char* error_start;
  } cases[] = {
      {"find_large_files_with_progress_cmd", "{}",
       "command find_large_files_with_progress_cmd missing required key limit"},
      {"find_large_files_cmd", R"({"limit":-1})",
       "invalid args `limit` for command `find_large_files_cmd`: "},
      {"find_large_files_cmd", R"({"limit":"100"})",
       "invalid args `limit` for command `find_large_files_cmd`: "},
      {"delete_files_cmd", R"({"paths":["a",1]})",
       "invalid args `paths` for command `delete_files_cmd`: "},
  };
  for (const auto& c : cases) {
    const Answer answer = run_command(row(c.command), Json::parse(c.args), window);
    ASSERT_FALSE(answer.is_ok()) << c.command << c.args;
    EXPECT_TRUE(answer.error().starts_with(c.error_start)) << answer.error();
  }
}

}  // namespace
}  // namespace brivantor
