#include "commands/junk_detector/junk_detector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "commands/command_table.h"
#include "commands/junk_detector/junk_rules.h"
#include "core/command_surface.h"
#include "support/recorded_events.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::RecordedEvents;
using testing::ScopedEnv;
using testing::TempFolder;

// The places of a search of `home`, with the system log folder and the trash in test folders.
JunkPlaces fixture_places(const std::string& home, const std::string& system_logs,
                          std::optional<std::string> trash = std::nullopt) {
  JunkPlaces places = junk_places(home, std::move(trash));
  std::replace(places.log_folders.begin(), places.log_folders.end(), std::string("/var/log"),
               system_logs);
  return places;
}

// Files named `prefix`0.. in `folder`, created without per-file folder checks.
void many_files(const fs::path& folder, int count, const std::string& prefix,
                const std::string& suffix = "") {
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    std::string name = prefix;
    name += std::to_string(i);
    name += suffix;
    std::ofstream(folder / name) << "";
  }
}

using Record =
    std::tuple<std::string, std::uint64_t, std::string>;  // relative path, size, category

std::vector<Record> records_below(const Json& result, const std::string& base) {
  std::vector<Record> records;
  for (const Json& file : result["junk_files"]) {
    std::string path = file["path"].get<std::string>();
    if (path.starts_with(base + "/")) path = path.substr(base.size() + 1);
    records.emplace_back(path, file["size"].get<std::uint64_t>(),
                         file["category"].get<std::string>());
  }
  std::sort(records.begin(), records.end());
  return records;
}

TEST(JunkRules, EachPassPicksFilesByPathOrName) {
  using junk::Pass;
  struct Case {
    Pass pass;
    const char* path;
    std::vector<std::string_view> categories;
  };
  const Case cases[] = {
      // Cache pass: "Cache" or "cache" anywhere in the path, case-sensitive.
      {Pass::Cache, "/h/Library/Caches/com.app/blob", {"cache"}},
      {Pass::Cache, "/h/.cache/app/blob", {"cache"}},
      {Pass::Cache, "/h/AppData/Local/Temp/setup.exe", {}},
      {Pass::Cache, "/h/AppData/Local/Temp/CACHE.bin", {}},
      // Logs pass: ends with ".log" or lies in a "Logs" folder, case-sensitive.
      {Pass::Logs, "/var/log/dpkg.log", {"logs"}},
      {Pass::Logs, "/h/Library/Logs/app/events.txt", {"logs"}},
      {Pass::Logs, "/var/log/app.LOG", {}},
      {Pass::Logs, "/var/log/app.log.1", {}},
      {Pass::Logs, "/h/Library/logs/x.txt", {}},
      // Root pass: junk extension in any case, then thumbnail names in any case.
      {Pass::Root, "/h/a/setup.TMP", {"temp"}},
      {Pass::Root, "/h/a/dump.dmp", {"temp"}},
      {Pass::Root, "/h/a/x.Log", {"temp"}},
      {Pass::Root, "/h/a/x.temp", {"temp"}},
      {Pass::Root, "/h/a/x.cache", {"temp"}},
      {Pass::Root, "/h/a/notes.old", {"temp"}},
      {Pass::Root, "/h/a/THUMBS.DB", {"thumbnails"}},
      {Pass::Root, "/h/a/.ds_store", {"thumbnails"}},
      {Pass::Root, "/h/a/Desktop.ini", {"thumbnails"}},
      {Pass::Root, "/h/a/thumbs.db.bak", {"temp"}},
      {Pass::Root, "/h/a/.tmp", {}},  // a leading dot opens the name, not an extension
      {Pass::Root, "/h/a/..tmp", {"temp"}},
      {Pass::Root, "/h/a/tmp", {}},
      {Pass::Root, "/h/a/x.tmp2", {}},
      {Pass::Root, "/h/a/x.", {}},
      {Pass::Root, "/h/Cache/x.txt", {}},
      // Trash pass: every file.
      {Pass::Trash, "/h/.local/share/Trash/files/photo.jpg", {"trash"}},
  };
  for (const Case& c : cases) {
    const std::string path = c.path;
    const std::string name = path.substr(path.rfind('/') + 1);
    const junk::Matches matches = junk::matching_rules(c.pass, path, name);
    std::vector<std::string_view> categories;
    for (std::size_t i = 0; i < matches.count; ++i) {
      categories.push_back(matches.rules[i]->category);
    }
    EXPECT_EQ(categories, c.categories) << path;
  }
  EXPECT_FALSE(junk::kTrashRule.safe_to_delete);
  EXPECT_TRUE(junk::kTempRule.safe_to_delete);
}

TEST(JunkRules, StartFoldersLieBelowTheRootUnlessAbsolute) {
  EXPECT_EQ(junk::pass_folder("/home/a", ".cache"), "/home/a/.cache");
  EXPECT_EQ(junk::pass_folder("/home/a/", "Library/Logs"), "/home/a/Library/Logs");
  EXPECT_EQ(junk::pass_folder("/home/a", "/var/log"), "/var/log");
  // An empty root names no folder: nothing may be taken from the top of the file system.
  EXPECT_EQ(junk::pass_folder("", ".cache"), std::nullopt);
  EXPECT_EQ(junk::pass_folder("", "/var/log"), "/var/log");

  const JunkPlaces places = junk_places("/home/a", "/trash");
  ASSERT_EQ(places.cache_folders.size(), 7u);
  EXPECT_EQ(places.cache_folders.front(), "/home/a/Library/Caches");
  EXPECT_EQ(places.cache_folders.back(), "/home/a/AppData/Local/Microsoft/Windows/INetCache");
  EXPECT_EQ(places.log_folders, (std::vector<std::string>{"/home/a/Library/Logs", "/var/log",
                                                          "/home/a/AppData/Local/Temp"}));
  EXPECT_EQ(junk_places("", std::nullopt).log_folders, std::vector<std::string>{"/var/log"});
}

TEST(JunkSearch, FindsEachCategoryWithinItsBoundsAndSkipsLinksAndSpecialFiles) {
  TempFolder home, logs, trash, outside;
  // Cache pass, down to level 5 below each cache folder.
  home.write(".cache/app/blob", "abc");
  home.write(".cache/a/b/c/d/e/level5", "12345");
  home.write(".cache/a/b/c/d/e/f/level6", "123456");
  home.write("Library/Caches/setup.tmp", "1234567");  // cache pass and root pass alike
  // Logs pass.
  home.write("Library/Logs/app/events.txt", "1234");
  home.write("AppData/Local/Temp/setup.log", "12");  // logs pass and root pass alike
  home.write("AppData/Local/Temp/other.dat", "1");
  logs.write("kern.log", "123456789");
  logs.write("notes.txt", "1");
  // Root pass, down to level 8 below the root.
  home.write("Docs/THUMBS.DB", "1");
  home.write("Docs/.ds_store", "22");
  home.write("Docs/thumbs.db.bak", "333");
  home.write("Docs/.tmp", "4444");
  home.write("Docs/crash.DMP", "55555");
  home.write("1/2/3/4/5/6/7/8/deep.bak", "1");
  home.write("1/2/3/4/5/6/7/8/9/deeper.bak", "1");
  // Trash pass.
  trash.write("photo.jpg", "12345678");
  trash.write("album/inner.png", "1234");
  // Links are never judged nor followed; FIFOs are never files.
  outside.write("x.tmp", "outside");
  outside.write("Cache/blob", "outside");
  fs::create_directory_symlink(outside.path(), home.path() / "linked");
  fs::create_directory_symlink(outside.path(), home.path() / ".cache/linked");
  fs::create_symlink(outside.path() / "x.tmp", home.path() / "link.tmp");
  fs::create_symlink(outside.path() / "x.tmp", logs.path() / "link.log");
  ASSERT_EQ(mkfifo((home.path() / "pipe.tmp").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((home.path() / ".cache/pipe").c_str(), 0644), 0);

  RecordedEvents window{"junk-scan-progress"};
  const Json result = scan_for_junk(fixture_places(home.str(), logs.str(), trash.str()), window);

  std::vector<Record> expected{
      {".cache/app/blob", 3, "cache"},
      {".cache/a/b/c/d/e/level5", 5, "cache"},
      {"Library/Caches/setup.tmp", 7, "cache"},
      {"Library/Caches/setup.tmp", 7, "temp"},
      {"Library/Logs/app/events.txt", 4, "logs"},
      {"AppData/Local/Temp/setup.log", 2, "logs"},
      {"AppData/Local/Temp/setup.log", 2, "temp"},
      {logs.str() + "/kern.log", 9, "logs"},
      {"Docs/THUMBS.DB", 1, "thumbnails"},
      {"Docs/.ds_store", 2, "thumbnails"},
      {"Docs/thumbs.db.bak", 3, "temp"},
      {"Docs/crash.DMP", 5, "temp"},
      {"1/2/3/4/5/6/7/8/deep.bak", 1, "temp"},
      {trash.str() + "/photo.jpg", 8, "trash"},
      {trash.str() + "/album/inner.png", 4, "trash"},
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(records_below(result, home.str()), expected);

  // Records come pass after pass, each with its rule's fixed texts.
  const std::map<std::string, std::pair<int, std::string>> rules{
      {"cache", {0, "Browser or application cache"}},
      {"logs", {1, "System or application log file"}},
      {"temp", {2, "Temporary file"}},
      {"thumbnails", {2, "Thumbnail cache file"}},
      {"trash", {3, "File in trash/recycle bin"}}};
  int pass = 0;
  std::map<std::string, std::pair<std::uint32_t, std::uint64_t>> totals;
  std::uint64_t total_size = 0;
  for (const Json& file : result["junk_files"]) {
    ASSERT_EQ(file.size(), 5u);
    EXPECT_EQ(file.begin().key(), "path");
    const std::string category = file["category"].get<std::string>();
    const auto& [rank, description] = rules.at(category);
    EXPECT_GE(rank, pass) << file.dump();
    pass = rank;
    EXPECT_EQ(file["description"], description);
    EXPECT_EQ(file["safe_to_delete"], category != "trash");
    const auto size = file["size"].get<std::uint64_t>();
    ++totals[category].first;
    totals[category].second += size;
    total_size += size;
  }
  EXPECT_EQ(result.begin().key(), "total_junk_size");
  EXPECT_EQ(result["total_junk_size"], total_size);
  EXPECT_EQ(total_size, 63u);

  std::map<std::string, std::pair<std::uint32_t, std::uint64_t>> categories;
  for (const Json& category : result["categories"]) {
    EXPECT_EQ(category.begin().key(), "name");
    categories[category["name"].get<std::string>()] = {category["count"].get<std::uint32_t>(),
                                                       category["total_size"].get<std::uint64_t>()};
  }
  EXPECT_EQ(categories, totals);
  EXPECT_EQ(categories["temp"], (std::pair<std::uint32_t, std::uint64_t>{5, 18}));
}

TEST(JunkSearch, AMissingRootStillWalksTheFoldersThatDoNotDependOnIt) {
  TempFolder logs, trash;
  logs.write("kern.log", "123");
  trash.write("photo.jpg", "1");
  RecordedEvents window{"junk-scan-progress"};

  const Json result =
      scan_for_junk(fixture_places("/nonexistent/brivantor-root", logs.str(), trash.str()), window);

  ASSERT_EQ(result["junk_files"].size(), 2u);
  EXPECT_EQ(result["junk_files"][0]["path"], logs.str() + "/kern.log");
  EXPECT_EQ(result["junk_files"][1]["category"], "trash");
  EXPECT_EQ(result["total_junk_size"], 4u);

  const Json empty = scan_for_junk(
      fixture_places("/nonexistent/brivantor-root", "/nonexistent/brivantor-logs"), window);
  EXPECT_EQ(
      empty,
      (Json{{"total_junk_size", 0}, {"junk_files", Json::array()}, {"categories", Json::array()}}));
  EXPECT_TRUE(window.payloads.empty());
}

TEST(JunkSearch, SendsProgressEveryTwoHundredEntries) {
  struct Case {
    int entries;
    std::vector<std::uint64_t> counts;
  };
  const Case cases[] = {{199, {}}, {200, {200}}, {201, {200}}, {450, {200, 400}}};
  for (const Case& c : cases) {
    TempFolder home;
    many_files(home.path(), c.entries, "f", ".tmp");
    RecordedEvents window{"junk-scan-progress"};

    const Json result = scan_for_junk(
        fixture_places(home.str(), "/nonexistent/brivantor-logs", "/nonexistent/trash"), window);

    EXPECT_EQ(result["junk_files"].size(), static_cast<std::size_t>(c.entries));
    std::vector<std::uint64_t> counts;
    for (const Json& payload : window.payloads) {
      ASSERT_EQ(payload.size(), 2u);
      EXPECT_EQ(payload.begin().key(), "filesScanned");
      const auto scanned = payload["filesScanned"].get<std::uint64_t>();
      counts.push_back(scanned);
      // The entry that reaches the count is judged after the event.
      EXPECT_EQ(payload["junkFound"].get<std::uint64_t>(), scanned - 1);
    }
    EXPECT_EQ(counts, c.counts) << c.entries;
  }
}

TEST(JunkSearch, NoFolderIsListedOnceMoreThanTenThousandFilesAreFound) {
  struct Case {
    int cache_files;
    bool later_folders_listed;
  };
  for (const Case c : {Case{10'000, true}, Case{10'001, false}}) {
    TempFolder home;
    many_files(home.path() / "Library/Caches", c.cache_files, "c");
    home.write(".cache/late", "1");
    RecordedEvents window{"junk-scan-progress"};

    const Json result = scan_for_junk(
        fixture_places(home.str(), "/nonexistent/brivantor-logs", "/nonexistent/trash"), window);

    // A folder being listed finishes its own entries, so the list may end above the cap.
    const std::size_t expected =
        static_cast<std::size_t>(c.cache_files) + (c.later_folders_listed ? 1 : 0);
    EXPECT_EQ(result["junk_files"].size(), expected) << c.cache_files;
    EXPECT_EQ(result["junk_files"].back()["path"] == home.str() + "/.cache/late",
              c.later_folders_listed);
  }
}

TEST(JunkSearch, PastFiftyThousandEntriesStartFoldersAreListedButNoSubfolderIsEntered) {
  TempFolder home, logs;
  // Met twice, by the cache pass and the logs pass; none of them is junk.
  many_files(home.path() / "AppData/Local/Temp", 50'000, "f");
  logs.write("direct.log", "1");
  logs.write("nested/inner.log", "1");
  home.write("top.tmp", "1");
  home.write("sub/deep.tmp", "1");
  RecordedEvents window{"junk-scan-progress"};

  const Json result = scan_for_junk(fixture_places(home.str(), logs.str()), window);

  std::vector<std::string> paths;
  for (const Json& file : result["junk_files"]) paths.push_back(file["path"].get<std::string>());
  EXPECT_EQ(paths, (std::vector<std::string>{logs.str() + "/direct.log", home.str() + "/top.tmp"}));
  // 50,000 + logs folder (2) + Temp again (50,000) + the root's own entries (3).
  ASSERT_EQ(window.payloads.size(), 500u);
  EXPECT_EQ(window.payloads.back()["filesScanned"], 100'000u);
}

TEST(JunkSearch, TheCommandSearchesTheGivenRootAndTheUsersTrash) {
  TempFolder home, data;
  home.write("Docs/notes.bak", "12");
  data.write("Trash/files/old.txt", "1");
  ScopedEnv xdg("XDG_DATA_HOME", data.str());
  ScopedEnv user_home("HOME", home.str());

  NoEvents window;
  Answer answer = Answer::fail(ErrorCode::NotFound, "no row");
  for (const Command& command : command_table()) {
    if (command.name == "scan_for_junk_cmd") {
      answer = run_command(command, Json{{"rootPath", home.str()}, {"recursive", true}}, window);
    }
  }

  ASSERT_TRUE(answer.is_ok());
  std::vector<std::string> ours;
  for (const Json& file : answer.value()["junk_files"]) {
    const std::string path = file["path"].get<std::string>();
    if (!path.starts_with("/var/log/"))
      ours.push_back(path + " " + file["category"].get<std::string>());
  }
  EXPECT_EQ(ours, (std::vector<std::string>{home.str() + "/Docs/notes.bak temp",
                                            data.str() + "/Trash/files/old.txt trash"}));

  answer = Answer::fail(ErrorCode::NotFound, "no row");
  for (const Command& command : command_table()) {
    if (command.name == "scan_for_junk_cmd") answer = run_command(command, Json::object(), window);
  }
  EXPECT_EQ(answer.as_json(), "command scan_for_junk_cmd missing required key rootPath");
}

}  // namespace
}  // namespace brivantor
