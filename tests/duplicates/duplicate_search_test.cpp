#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "commands/duplicates/duplicates.h"
#include "commands/duplicates/search_places.h"
#include "commands/keep/keep_list.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

std::string bytes(std::size_t size, char fill, std::size_t changed_at = std::string::npos) {
  std::string text(size, fill);
  if (changed_at < size) text[changed_at] = static_cast<char>(fill + 1);
  return text;
}

// The groups of an answer as sets of paths relative to `root`, with their size and waste.
struct SeenGroup {
  std::uint64_t size;
  std::uint64_t wasted;
  std::vector<std::string> paths;
  bool operator==(const SeenGroup&) const = default;
};

std::vector<SeenGroup> seen(const Json& answer, const fs::path& root) {
  std::vector<SeenGroup> groups;
  for (const Json& group : answer["groups"]) {
    SeenGroup seen_group{group["size"], group["wasted"], {}};
    for (const Json& file : group["files"]) {
      seen_group.paths.push_back(
          fs::path(file["path"].get<std::string>()).lexically_relative(root).string());
    }
    groups.push_back(seen_group);
  }
  return groups;
}

class DuplicateSearchTest : public ::testing::Test {
 protected:
  DuplicateSearchTest() : data_("XDG_DATA_HOME", (temp_.path() / "home/.local/share").string()) {}

  Json search(DuplicatesRequest request) {
    NoEvents quiet;
    request.workers = 2;
    return find_duplicates(request, cancel_, quiet).release_value();
  }

  TempFolder temp_;
  ScopedEnv data_;
  CancelSource cancel_;
};

TEST_F(DuplicateSearchTest, FindsGroupsByContentLargestWasteFirst) {
  const fs::path home = temp_.path() / "home";
  const std::string big = bytes(100'000, 'b');
  temp_.write("home/photos/a.jpg", big);
  temp_.write("home/backup/a copy.jpg", big);
  temp_.write("home/backup/old/a again.jpg", big);
  // Same size, same head and tail, one byte apart in the middle: only the whole read tells.
  temp_.write("home/photos/almost.jpg", bytes(100'000, 'b', 50'000));
  temp_.write("home/notes/x.txt", "same words");
  temp_.write("home/notes/y.txt", "same words");
  temp_.write("home/notes/z.txt", "diff words");  // same size, other content
  temp_.write("home/notes/empty1", "");
  temp_.write("home/notes/empty2", "");
  // A second name of one file is that file, never its duplicate.
  fs::create_hard_link(home / "notes/x.txt", home / "notes/x hard link.txt");
  temp_.write("home/solo/lonely.bin", bytes(3000, 'l'));
  fs::create_hard_link(home / "solo/lonely.bin", home / "solo/lonely link.bin");
  // Links are not followed, and the Trash is already on its way out.
  fs::create_symlink(home / "photos", home / "photos link");
  fs::create_symlink(home / "photos/a.jpg", home / "a link.jpg");
  temp_.write("home/.local/share/Trash/files/a.jpg", big);
  temp_.write("home/.Trash-1000/files/y.txt", "same words");

  const Json answer = search({{home.string()}, {}, 1, true, 0});
  EXPECT_EQ(answer["status"], "completed");
  const auto groups = seen(answer, home);
  ASSERT_EQ(groups.size(), 2u) << answer.dump(1);
  EXPECT_EQ(
      groups[0],
      (SeenGroup{
          100'000, 200'000, {"backup/a copy.jpg", "backup/old/a again.jpg", "photos/a.jpg"}}));
  EXPECT_EQ(groups[1].size, 10u);
  EXPECT_EQ(groups[1].wasted, 10u);
  ASSERT_EQ(groups[1].paths.size(), 2u);
  EXPECT_EQ(groups[1].paths[1], "notes/y.txt");
  EXPECT_EQ(answer["wasted_bytes"], 200'010u);
  EXPECT_EQ(answer["unreadable"], 0u);
  const Json& file = answer["groups"][0]["files"][0];
  EXPECT_EQ(file["size"], 100'000u);
  EXPECT_TRUE(file["modified"].is_string());
  EXPECT_EQ(file["reference"], false);
}

// Of the names of one file, the first by path stands for it, whatever order the walk's threads
// met them in: every search of a tree answers alike.
TEST_F(DuplicateSearchTest, NamesAFileByItsFirstPathEverySearch) {
  const fs::path home = temp_.path() / "home";
  for (int folder = 0; folder < 8; ++folder) {
    const std::string name = "home/f" + std::to_string(folder);
    temp_.write(name + "/copy.txt", "twice over");
    temp_.write(name + "/other.txt", "twice more");
    for (int link = 0; link < 4; ++link) {
      fs::create_directories(home / ("l" + std::to_string(link)) / ("f" + std::to_string(folder)));
      fs::create_hard_link(
          home / ("f" + std::to_string(folder)) / "copy.txt",
          home / ("l" + std::to_string(link)) / ("f" + std::to_string(folder)) / "copy.txt");
    }
  }
  const auto first = seen(search({{home.string()}, {}, 1, true, 0}), home);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].paths.front(), "f0/copy.txt");
  EXPECT_EQ(first[0].paths.size(), 8u);
  for (const std::string& path : first[0].paths) EXPECT_EQ(path.substr(0, 1), "f") << path;
  for (int again = 0; again < 5; ++again)
    EXPECT_EQ(seen(search({{home.string()}, {}, 1, true, 0}), home), first);
}

TEST_F(DuplicateSearchTest, HonoursMinimumSizeReferencesAndOverlappingRoots) {
  const fs::path home = temp_.path() / "home";
  temp_.write("home/keep/big.iso", bytes(20'000, 'i'));
  temp_.write("home/Downloads/big.iso", bytes(20'000, 'i'));
  temp_.write("home/Downloads/small.txt", "tiny");
  temp_.write("home/keep/small.txt", "tiny");

  // A root inside another: its files are met twice and still count once.
  const Json answer = search(
      {{home.string(), (home / "Downloads").string()}, {(home / "keep").string()}, 100, true, 0});
  ASSERT_EQ(answer["groups"].size(), 1u) << answer.dump(1);
  const Json& files = answer["groups"][0]["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["path"], (home / "Downloads/big.iso").string());
  EXPECT_EQ(files[0]["reference"], false);
  EXPECT_EQ(files[1]["reference"], true);
}

TEST_F(DuplicateSearchTest, WhatThePersonKeepsIsNeitherGroupedNorTrashed) {
  const ScopedEnv config("XDG_CONFIG_HOME", (temp_.path() / "config").string());
  const fs::path home = temp_.path() / "home";
  temp_.write("home/work/a.txt", "same words");
  temp_.write("home/kept/b.txt", "same words");
  temp_.write("home/kept/c.txt", "same words");
  temp_.write("home/work/d.log", "other text");
  temp_.write("home/work/e.log", "other text");
  ASSERT_TRUE(save_keep_list({(home / "kept").string(), (home / "work/*.log").string()}));

  DuplicatesRequest request;
  request.roots = {home.string()};
  EXPECT_EQ(seen(search(request), home), std::vector<SeenGroup>{});

  const Json trashed = move_to_trash({(home / "work/e.log").string()}).release_value();
  EXPECT_EQ(trashed["trashed"], 0);
  EXPECT_EQ(trashed["failed"][0]["error"], std::string(kKeptPathError));
  EXPECT_TRUE(fs::exists(home / "work/e.log"));
}

// The keep list and its last good copy are alike, and so are the history and its rotated copy:
// none of the program's files is ever offered, even to a search that starts among them.
TEST_F(DuplicateSearchTest, NeverOffersTheProgramsOwnFiles) {
  const fs::path home = temp_.path() / "home";
  const ScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
  const ScopedEnv state("XDG_STATE_HOME", (home / ".local/state").string());
  temp_.write("home/.config/brivantor/keep.json", R"({"keep":[]})");
  temp_.write("home/.config/brivantor/keep.last-good.json", R"({"keep":[]})");
  temp_.write("home/.local/state/brivantor/history.jsonl", "{}\n");
  temp_.write("home/.local/state/brivantor/history.jsonl.1", "{}\n");
  temp_.write("home/.local/share/Brivantor/quarantine/1.data", "inert");
  temp_.write("home/.local/share/Brivantor/quarantine/2.data", "inert");
  temp_.write("home/a.txt", "mine");
  temp_.write("home/b.txt", "mine");

  DuplicatesRequest request;
  request.roots = {home.string()};
  const auto groups = seen(search(request), home);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].paths, (std::vector<std::string>{"a.txt", "b.txt"}));
  request.roots = {(home / ".config/brivantor").string(), (home / ".local").string()};
  EXPECT_EQ(search(request)["groups"].size(), 0u);
}

// Caches, version control, packages and sandboxed applications' trees are left out below the
// start, as a setting lists them; a folder named as the start is searched all the same.
TEST_F(DuplicateSearchTest, LeavesOutWhatTheSettingListsUnlessItIsTheStart) {
  const fs::path home = temp_.path() / "home";
  const ScopedEnv home_env("HOME", home.string());
  const ScopedEnv config("XDG_CONFIG_HOME", (temp_.path() / "config").string());
  for (const char* folder : {".cache/app", "project/.git/objects", "project/node_modules/x",
                             "snap/app", ".local/share/flatpak/runtime", ".var/app/org.app"}) {
    temp_.write("home/" + std::string(folder) + "/one", folder);
    temp_.write("home/" + std::string(folder) + "/two", folder);
  }
  DuplicatesRequest request;
  EXPECT_EQ(search(request)["groups"].size(), 0u) << search(request).dump(1);
  request.roots = {"~/.cache", (home / "project/.git").string()};
  EXPECT_EQ(search(request)["groups"].size(), 2u);

  temp_.write("config/brivantor/duplicates.json", R"({"leave_out": ["node_modules", "~/snap"]})");
  fs::permissions(temp_.path() / "config/brivantor/duplicates.json",
                  fs::perms::owner_read | fs::perms::owner_write);
  request.roots = {};
  const auto groups = seen(search(request), home);
  EXPECT_EQ(groups.size(), 4u);
  for (const SeenGroup& group : groups) {
    EXPECT_EQ(group.paths[0].find("snap"), std::string::npos);
    EXPECT_EQ(group.paths[0].find("node_modules"), std::string::npos);
  }
}

TEST(DuplicateLeftOutSetting, ReadsNamesAndFoldersAndFallsBackToTheDefaults) {
  const std::vector<std::string> defaults(std::begin(kLeftOutDefaults), std::end(kLeftOutDefaults));
  EXPECT_EQ(left_out_entries(R"({"leave_out": ["a", "~/b"]})"),
            (std::vector<std::string>{"a", "~/b"}));
  EXPECT_EQ(left_out_entries(R"({"leave_out": []})"), std::vector<std::string>{});
  for (const char* damaged : {"", "[", R"({"leave_out": "a"})", R"({"leave_out": [1]})", "[]"})
    EXPECT_EQ(left_out_entries(damaged), defaults) << damaged;

  const LeftOutPlaces places = left_out_places(
      {"~/.cache", "/srv/mirror", ".git", "rel/path", "..", "", "~user/x"}, "/home/me");
  EXPECT_EQ(places.folders, (std::vector<std::string>{"/home/me/.cache", "/srv/mirror"}));
  EXPECT_EQ(places.names, (std::vector<std::string>{".git"}));
  EXPECT_EQ(with_home_expanded("~", "/home/me"), "/home/me");
  EXPECT_EQ(with_home_expanded("~/a", "/home/me"), "/home/me/a");
  EXPECT_EQ(with_home_expanded("~a", "/home/me"), "~a");
  EXPECT_EQ(with_home_expanded("/a/~", "/home/me"), "/a/~");
}

TEST_F(DuplicateSearchTest, StartFoldersAreExpandedAndMustBeFoldersThatAreThere) {
  const fs::path home = temp_.path() / "home";
  const ScopedEnv home_env("HOME", home.string());
  temp_.write("home/docs/a.txt", "twice");
  temp_.write("home/docs/b.txt", "twice");
  const Json found = search({{"~/docs"}, {"~/docs"}, 1, true, 0});
  ASSERT_EQ(found["groups"].size(), 1u) << found.dump(1);
  EXPECT_EQ(found["groups"][0]["files"][0]["reference"], true);

  NoEvents quiet;
  const Answer missing =
      find_duplicates({{(home / "nowhere").string()}, {}, 1, true, 0}, cancel_, quiet);
  ASSERT_FALSE(missing.is_ok());
  EXPECT_EQ(missing.error_code(), ErrorCode::NotFound);
  EXPECT_EQ(missing.error_details(), std::vector<std::string>{(home / "nowhere").string()});
  const Answer file =
      find_duplicates({{(home / "docs/a.txt").string()}, {}, 1, true, 0}, cancel_, quiet);
  ASSERT_FALSE(file.is_ok());
  EXPECT_EQ(file.error_code(), ErrorCode::InvalidArgument);
}

TEST_F(DuplicateSearchTest, AStoppedSearchAnswersCancelledWithoutGroups) {
  temp_.write("home/a", "same");
  temp_.write("home/b", "same");
  NoEvents quiet;
  struct Cancelling : EventSink {
    CancelSource* cancel;
    void send(std::string_view, const Json&) override { cancel->cancel(); }
  } cancelling;
  cancelling.cancel = &cancel_;
  const Json answer =
      find_duplicates({{(temp_.path() / "home").string()}, {}, 1, true, 1}, cancel_, cancelling)
          .release_value();
  EXPECT_EQ(answer["status"], "cancelled");
  EXPECT_TRUE(answer["groups"].empty());
}

TEST_F(DuplicateSearchTest, ReportsProgressWithItsStage) {
  temp_.write("home/a", "same");
  temp_.write("home/b", "same");
  struct Recording : EventSink {
    std::vector<Json> events;
    std::mutex mutex;
    void send(std::string_view name, const Json& payload) override {
      const std::lock_guard lock(mutex);
      EXPECT_EQ(name, "duplicates-progress");
      events.push_back(payload);
    }
  } recording;
  find_duplicates({{(temp_.path() / "home").string()}, {}, 1, true, 1}, cancel_, recording);
  ASSERT_FALSE(recording.events.empty());
  EXPECT_EQ(recording.events.front()["stage"], "walk");
  EXPECT_TRUE(recording.events.front().contains("files"));
  EXPECT_TRUE(recording.events.front().contains("bytes"));
}

TEST(DuplicateRuns, FindsRunsOfAtLeastTwo) {
  struct Case {
    std::vector<int> keys;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
  };
  const Case cases[] = {
      {{}, {}},
      {{1}, {}},
      {{1, 2, 3}, {}},
      {{1, 1}, {{0, 2}}},
      {{1, 2, 2, 2, 3, 4, 4}, {{1, 4}, {5, 7}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        runs_of_two_or_more(c.keys.size(),
                            [&](std::size_t a, std::size_t b) { return c.keys[a] == c.keys[b]; }),
        c.runs);
  }
}

TEST(DuplicateFolders, LiesInComparesWholeNames) {
  EXPECT_TRUE(lies_in("/home/me/keep/a", {"/home/me/keep"}));
  EXPECT_TRUE(lies_in("/home/me/keep/a", {"/home/me/keep/"}));
  EXPECT_TRUE(lies_in("/a", {"/"}));
  EXPECT_FALSE(lies_in("/home/me/keeper/a", {"/home/me/keep"}));
  EXPECT_FALSE(lies_in("/home/me/a", {}));
}

}  // namespace
}  // namespace brivantor
