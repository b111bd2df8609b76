#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <set>

#include "commands/cleaner/cleaner.h"
#include "commands/cleaner/cleaner_walk.h"
#include "support/cleaner_definitions.h"
#include "support/cleaning_fixture.h"
#include "support/console_capture.h"

namespace brivantor {
namespace {

using testing::CategoryEnvironment;
using testing::CleaningFixture;
using testing::ConsoleCapture;
using testing::RecordedEvents;
using testing::ScopedEnv;

// Relative paths of the scan's records of one category, in answer order.
std::vector<std::string> listed(const Json& result, const std::string& category,
                                const std::string& root) {
  std::vector<std::string> paths;
  for (const Json& file : result["files"]) {
    if (file["category"] == category) {
      paths.push_back(file["path"].get<std::string>().substr(root.size() + 1));
    }
  }
  return paths;
}

TEST(CleaningScan, EmptyMachineGivesFourZeroCategoriesAndEightEvents) {
  CleaningFixture home;
  home->folder("tmp-empty");
  ScopedEnv vars[] = {{"TEMP", ""},           {"APPDATA", ""},
                      {"LOCALAPPDATA", ""},   {"HOME", home->str()},
                      {"XDG_CACHE_HOME", ""}, {"XDG_CONFIG_HOME", ""},
                      {"XDG_STATE_HOME", ""}, {"TMPDIR", (home->path() / "tmp-empty").string()}};
  // No definition at all, and the protected list: nothing to take anywhere.
  testing::ScopedCleaners cleaners({}, {{"protected.json", R"({"folders": [], "names": []})"}},
                                   false);
  RecordedEvents window;
  ConsoleCapture console;

  const Json result = scan_for_cleaning(window);

  EXPECT_EQ(
      json_text(result),
      R"({"total_files":0,"total_space":0,"categories":[)"
      R"({"category":"temp","files_count":0,"space_to_free":0,"description":"System temp directories","icon":"🗑️"},)"
      R"({"category":"browser","files_count":0,"space_to_free":0,"description":"Chrome, Firefox, Safari","icon":"🌐"},)"
      R"({"category":"logs","files_count":0,"space_to_free":0,"description":"Old system logs","icon":"📝"},)"
      R"({"category":"cache","files_count":0,"space_to_free":0,"description":"Application caches","icon":"💾"}],)"
      R"("files":[],"unique_files":0,"unique_bytes":0,"cleaners":[],"notes":[]})");
  ASSERT_EQ(window.names.size(), 8u);
  const char* keys[] = {"temp", "browser", "logs", "cache"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(window.names[2 * i], "clean-scan-progress");
    EXPECT_EQ(json_text(window.payloads[2 * i]),
              std::string(R"({"category":")") + keys[i] + R"(","status":"scanning"})");
    EXPECT_EQ(
        json_text(window.payloads[2 * i + 1]),
        std::string(R"({"category":")") + keys[i] + R"(","status":"done","files":0,"space":0})");
  }
  EXPECT_EQ(console.lines(), std::vector<std::string>{"📊 Scan complete: 0 files, 0 bytes to free"});
}

TEST(CleaningScan, SelectsPerCategoryAndCountsOverlapsOnceInEach) {
  CleaningFixture home;
  const auto& h = *home;
  h.write("AppData/Local/Temp/x.dat", "12345");
  h.write("AppData/Local/Temp/sub/y.bin", "1");
  h.write("AppData/Local/Temp/system/z.tmp", "1");  // protected fragment
  h.write("AppData/Local/Google/Chrome/User Data/Default/Cache/f_0001", "123");
  h.write("AppData/Local/Google/Chrome/User Data/Default/Code Cache/js/index", "1");
  h.write("AppData/Local/Mozilla/Firefox/Profiles/p1/cache2/entries/AB", "12");
  h.folder("AppData/Local/Mozilla/Firefox/Profiles/p2");  // no cache folders at all
  h.write("AppData/Local/Logs/app.log", "1234");
  h.write("AppData/Local/Logs/systemcheck.log", "1");
  h.write("AppData/Local/Logs/kernel/boot.log", "1");
  h.write("AppData/Roaming/Microsoft/Templates/Normal.dotm", "template");
  h.write("AppData/Roaming/lab/temperature-log.csv", "1");
  h.write("AppData/Roaming/app/report.bak", "1");
  h.write("AppData/Roaming/app/report.BAK", "1");
  h.write("AppData/Roaming/app/settings.json", "1");
  // A LevelDB folder beside a plain log.
  for (const char* name : {"CURRENT", "MANIFEST-000001", "000003.log", "LOG", "LOG.old"}) {
    h.write(std::string("AppData/Roaming/app/leveldb/") + name, "db");
  }
  h.write("AppData/Roaming/app/app.log", "1");
  ASSERT_EQ(mkfifo((h.path() / "AppData/Local/Temp/pipe.tmp").c_str(), 0600), 0);
  // Links are judged as themselves and never followed.
  CleaningFixture outside;
  outside->write("cache/precious.tmp", "keep");
  std::filesystem::create_directory_symlink(outside->path() / "cache",
                                            h.path() / "AppData/Local/Temp/link-out");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1709284542, 123456700}};
  ASSERT_EQ(utimensat(AT_FDCWD, (h.path() / "AppData/Local/Temp/x.dat").c_str(), times, 0), 0);
  CategoryEnvironment env(h);
  RecordedEvents window;
  ConsoleCapture console;

  const Json result = scan_for_cleaning(window);

  const std::string root = h.str();
  using Paths = std::vector<std::string>;
  const auto temp_list = listed(result, "temp", root);
  const std::set<std::string> temp(temp_list.begin(), temp_list.end());
  EXPECT_EQ(temp, (std::set<std::string>{"AppData/Local/Temp/x.dat", "AppData/Local/Temp/sub/y.bin",
                                         "AppData/Local/Temp/link-out"}));
  EXPECT_EQ(listed(result, "browser", root),
            (Paths{"AppData/Local/Google/Chrome/User Data/Default/Cache/f_0001",
                   "AppData/Local/Google/Chrome/User Data/Default/Code Cache/js/index",
                   "AppData/Local/Mozilla/Firefox/Profiles/p1/cache2/entries/AB"}));
  const auto logs = listed(result, "logs", root);
  EXPECT_EQ(
      std::set<std::string>(logs.begin(), logs.end()),
      (std::set<std::string>{"AppData/Local/Logs/app.log", "AppData/Local/Logs/kernel/boot.log"}));
  // "cache" walks Roaming then Local, and meets temp, browser and log files again.
  const auto cache = listed(result, "cache", root);
  const std::set<std::string> cache_set(cache.begin(), cache.end());
  EXPECT_EQ(cache_set, (std::set<std::string>{
                           "AppData/Roaming/app/report.bak",
                           "AppData/Roaming/app/app.log",
                           "AppData/Local/Temp/x.dat",
                           "AppData/Local/Temp/sub/y.bin",
                           "AppData/Local/Temp/link-out",
                           "AppData/Local/Google/Chrome/User Data/Default/Cache/f_0001",
                           "AppData/Local/Google/Chrome/User Data/Default/Code Cache/js/index",
                           "AppData/Local/Mozilla/Firefox/Profiles/p1/cache2/entries/AB",
                           "AppData/Local/Logs/app.log",
                       }));  // kernel/boot.log is a log, but "kernel" protects it from this rule
  EXPECT_EQ(cache.size(), cache_set.size());
  EXPECT_TRUE(cache.front().starts_with("AppData/Roaming/"));
  const auto& categories = result["categories"];
  EXPECT_EQ(categories[0]["files_count"], 3);
  EXPECT_EQ(categories[1]["space_to_free"], 3 + 1 + 2);
  EXPECT_EQ(categories[3]["files_count"], 9);
  EXPECT_EQ(result["total_files"], 3 + 3 + 2 + 9);
  std::uint64_t sum = 0;
  for (const Json& file : result["files"]) sum += file["size"].get<std::uint64_t>();
  EXPECT_EQ(result["total_space"], sum);
  EXPECT_EQ(result["files"].size(), 17u);
  // Each file once: the cache category's files of the other three categories count once.
  EXPECT_EQ(result["unique_files"], 3 + 3 + 2 + 2);
  // Records: key order, the link's own size, the listing time with its fraction; the Windows
  // layout names each record's category as its cleaner.
  for (const Json& file : result["files"]) {
    std::vector<std::string> keys;
    for (const auto& item : file.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (Paths{"path", "size", "category", "modified", "cleaner"}));
    EXPECT_EQ(file["cleaner"], file["category"]);
    if (file["path"] == root + "/AppData/Local/Temp/x.dat") {
      EXPECT_EQ(file["modified"], "2024-03-01T09:15:42.123456700Z");
      EXPECT_EQ(file["size"], 5);
    }
    if (file["path"] == root + "/AppData/Local/Temp/link-out") {
      EXPECT_EQ(file["size"], (outside->path() / "cache").string().size());
    }
  }
  EXPECT_EQ(json_text(window.payloads[1]),
            R"({"category":"temp","status":"done","files":3,"space":)" +
                std::to_string(6 + (outside->path() / "cache").string().size()) + "}");
  EXPECT_EQ(console.lines().back(),
            "📊 Scan complete: 17 files, " + result["total_space"].dump() + " bytes to free");
}

TEST(CleaningScan, LevelDbFilesAreNeverLogsNorTemporaryFiles) {
  CleaningFixture tree;
  for (const char* name : {"CURRENT", "MANIFEST-000001", "000003.log", "LOG"}) {
    tree->write(std::string("tmp/leveldb/") + name, "db");
  }
  tree->write("tmp/app.log", "log");
  const std::string root = tree->str() + "/tmp";
  for (const auto selection : {cleaning::Selection::Filtered, cleaning::Selection::Logs}) {
    cleaning::CleanableRecords listed;
    cleaning::ScanTally tally{.records = &listed};
    cleaning::scan_directory(root, selection, "x", tally);
    const Json records = listed.to_json();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["path"], root + "/app.log");
    EXPECT_EQ(tally.bytes, 3u);
  }
}

// Without the Windows layout's variables, the definitions say what each category takes, in this
// system's folders; the generic cleaners take the rest of the cache and state homes' caches and
// logs, never inside a folder a definition names.
TEST(CleaningScan, WithoutVariablesTheDefinitionsTakeFromThisSystemsFolders) {
  CleaningFixture home;
  const auto& h = *home;
  h.write(".config/chromium/Local State", R"({"profile": {"info_cache": {"Default": {}}}})");
  h.write(".config/chromium/Default/Preferences", "{}");
  h.write(".cache/chromium/Default/Cache/Cache_Data/data_0", "12");
  h.write(".cache/chromium/Default/Code Cache/js/index", "1");
  h.write(".mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=1\nPath=abc.default-release\n");
  h.folder(".mozilla/firefox/abc.default-release");
  h.write(".cache/mozilla/firefox/abc.default-release/cache2/entries/X", "1");
  h.write(".cache/mozilla/firefox/abc.default-release/settings.json", "1");
  h.write(".cache/fontconfig/x.cache-7", "1");
  h.write(".local/state/app/run.log", "1");
  ScopedEnv vars[] = {{"TEMP", ""},           {"APPDATA", ""},
                      {"LOCALAPPDATA", ""},   {"HOME", h.str()},
                      {"XDG_CACHE_HOME", ""}, {"XDG_CONFIG_HOME", ""},
                      {"XDG_STATE_HOME", ""}, {"TMPDIR", (h.path() / "scratch").string()}};
  // The temporary files are another test's: their definition reads /var/tmp.
  testing::ScopedCleaners cleaners({"temporary_files.json"});
  RecordedEvents window;
  ConsoleCapture console;

  const Json result = scan_for_cleaning(window);

  const std::string root = h.str();
  EXPECT_TRUE(listed(result, "temp", root).empty());
  EXPECT_EQ(
      listed(result, "browser", root),
      (std::vector<std::string>{".cache/chromium/Default/Cache/Cache_Data/data_0",
                                ".cache/chromium/Default/Code Cache/js/index",
                                ".cache/mozilla/firefox/abc.default-release/cache2/entries/X"}));
  EXPECT_EQ(listed(result, "logs", root), std::vector<std::string>{".local/state/app/run.log"});
  // The cache home is all cache, but for the folders the browsers' definitions name.
  EXPECT_EQ(listed(result, "cache", root), std::vector<std::string>{".cache/fontconfig/x.cache-7"});
  EXPECT_EQ(result["unique_files"], 5);
  for (const Json& file : result["files"]) {
    if (file["category"] == "browser") {
      EXPECT_TRUE(file["cleaner"] == "chromium.cache" || file["cleaner"] == "firefox.cache");
    }
  }
}

TEST(CleaningScan, WrittenAnswerIsTheTreesTextForAwkwardNames) {
  CleaningFixture home;
  const auto& h = *home;
  const std::string names[] = {"q\"uote.tmp",     "back\\slash.tmp", "ctl\x01\x1f\x7f\t\n.tmp",
                               "caf\xC3\xA9.tmp", "bad\xFF\xFE.tmp", "cut\xC3.tmp"};
  for (const std::string& name : names) h.write("AppData/Local/Temp/" + name, "12");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1709284542, 5000000}};
  ASSERT_EQ(
      utimensat(AT_FDCWD, (h.path() / "AppData/Local/Temp/bad\xFF\xFE.tmp").c_str(), times, 0), 0);
  h.write("AppData/Local/Logs/app.log", "1");
  CategoryEnvironment env(h);
  RecordedEvents window;
  ConsoleCapture console;

  const CleaningScan scan = scan_cleanable(window);
  const Answer answer = scan_for_cleaning_answer(window);

  ASSERT_EQ(scan.files.size(), 2 * std::size(names) + 2);  // temp and logs, then "cache" again
  const std::string tree_text = json_text(scan.to_json());
  EXPECT_EQ(answer.text(), tree_text);
  EXPECT_EQ(answer.value(), scan.to_json());
  std::string streamed;
  scan.write_json([&](std::string_view piece) { streamed.append(piece); });
  EXPECT_EQ(streamed, tree_text);
  EXPECT_NE(tree_text.find("{\"path\":\"" + h.str() +
                           "/AppData/Local/Temp/bad\xEF\xBF\xBD"
                           "ff\xEF\xBF\xBD"
                           "fe.tmp\",\"size\":2,"
                           "\"category\":\"temp\",\"modified\":\"2024-03-01T09:15:42.005Z\","
                           "\"cleaner\":\"temp\"}"),
            std::string::npos);
  EXPECT_NE(tree_text.find("/ctl\\u0001\\u001f\x7f\\t\\n.tmp\""), std::string::npos);
  EXPECT_NE(tree_text.find("/q\\\"uote.tmp\""), std::string::npos);
}

}  // namespace
}  // namespace brivantor
