#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>

#include "commands/cleaner/cleaner.h"
#include "commands/cleaner/cleaner_folders.h"
#include "support/cleaning_fixture.h"
#include "support/console_capture.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::CategoryEnvironment;
using testing::CleaningFixture;
using testing::ConsoleCapture;
using testing::RecordedEvents;
using testing::ScopedEnv;
using testing::snapshot;

void expect_fresh_record(const CleanResult& result, const std::string& operation) {
  EXPECT_TRUE(std::regex_match(result.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                     "[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << result.id;
  EXPECT_EQ(result.operation, operation);
  EXPECT_EQ(result.status, "completed");
  EXPECT_TRUE(std::regex_match(
      result.timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?Z)")))
      << result.timestamp;
}

void make_socket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
}

TEST(TempCleaner, LeavesFilesInUseAndSpecialFilesAndKeepsTheirFolders) {
  CleaningFixture home;
  const auto& h = *home;
  const fs::path temp = h.path() / "AppData/Local/Temp";
  h.write("AppData/Local/Temp/a/b/held.dat", "held");
  h.write("AppData/Local/Temp/a/c/x.dat", "12");
  h.write("AppData/Local/Temp/d/e/f.dat", "123");
  h.write("AppData/Local/Temp/top.dat", "1234");
  const fs::path read_only = h.write("AppData/Local/Temp/d/locked.dat", "12345");
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
  h.folder("AppData/Local/Temp/empty/deeper");
  ASSERT_EQ(mkfifo((temp / "pipe.tmp").c_str(), 0600), 0);
  make_socket(temp / "s.sock");
  std::ifstream held(temp / "a/b/held.dat");
  ASSERT_TRUE(held.is_open());
  CategoryEnvironment env(h);
  ConsoleCapture console;

  const CleanResult result = clean_temp_files();

  EXPECT_EQ(result.files_deleted, 4u);
  EXPECT_EQ(result.space_freed, 2u + 3 + 4 + 5);
  expect_fresh_record(result, "clean_temp_files");
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(temp)) {
    left.insert(fs::relative(entry.path(), temp).string());
  }
  EXPECT_EQ(left, (std::set<std::string>{"a", "a/b", "a/b/held.dat", "pipe.tmp", "s.sock"}));
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{"🧹 Cleaning temp files from 1 directories (RECURSIVE)",
                                      "  Cleaning: " + temp.string(),
                                      "✅ Temp files cleaned: 4 files, 14 bytes freed"}));

  // Nothing new: nothing more goes, under a new id.
  const CleanResult again = clean_temp_files();
  EXPECT_EQ(again.files_deleted, 0u);
  EXPECT_EQ(again.space_freed, 0u);
  EXPECT_NE(again.id, result.id);
  EXPECT_TRUE(fs::exists(temp / "a/b/held.dat"));
}

TEST(CategoryCleaners, NeverFollowALinkOutOfACleanedFolder) {
  CleaningFixture home;
  const auto& h = *home;
  CleaningFixture outside;
  outside->write("cache/precious.tmp", "precious");
  outside->write("cache/deeper/old.log", "old");
  outside->write("cache/note.txt", "note");
  const auto before = snapshot(outside->path());
  const char* cleaned_folders[] = {
      "AppData/Local/Temp",
      "AppData/Local/Google/Chrome/User Data/Default/Cache",
      "AppData/Local/Mozilla/Firefox/Profiles/p1/cache2",
      "AppData/Local/Logs",
      "AppData/Roaming/app/cache",
  };
  for (const char* folder : cleaned_folders) {
    h.folder(folder);
    fs::create_directory_symlink(outside->path() / "cache", h.path() / folder / "link.tmp");
    fs::create_symlink(outside->path() / "cache/old.log", h.path() / folder / "file-link.log");
  }
  CategoryEnvironment env(h);
  ConsoleCapture console;

  clean_temp_files();
  clean_browser_cache();
  clean_log_files();
  clean_app_cache();

  EXPECT_EQ(snapshot(outside->path()), before);
  // The links themselves are what was selected, and they went.
  for (const char* folder : cleaned_folders) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.path() / folder / "link.tmp"))) << folder;
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.path() / folder / "file-link.log"))) << folder;
  }
}

TEST(LogCleaner, DeletesLogsOfTheLogFolderAndOfTheApplicationData) {
  CleaningFixture home;
  const auto& h = *home;
  h.write("AppData/Local/Logs/app.log", "1");
  h.write("AppData/Local/Logs/systemcheck.log", "keep");
  h.write("AppData/Local/Logs/sub/x.log", "22");
  h.write("AppData/Roaming/tool/run.log", "333");
  h.write("AppData/Roaming/tool/run.txt", "keep");
  h.write("AppData/Local/kernel/k.log", "4444");
  for (const char* name : {"CURRENT", "MANIFEST-000001", "000003.log", "LOG"}) {
    h.write(std::string("AppData/Roaming/tool/Local Storage/leveldb/") + name, "db");
  }
  CategoryEnvironment env(h);
  ConsoleCapture console;

  const CleanResult result = clean_log_files();

  EXPECT_EQ(result.files_deleted, 4u);
  EXPECT_EQ(result.space_freed, 1u + 2 + 3 + 4);
  expect_fresh_record(result, "clean_log_files");
  EXPECT_TRUE(fs::exists(h.path() / "AppData/Local/Logs/systemcheck.log"));
  EXPECT_TRUE(fs::exists(h.path() / "AppData/Roaming/tool/run.txt"));
  EXPECT_TRUE(fs::is_directory(h.path() / "AppData/Local/Logs/sub"));  // folders stay
  EXPECT_EQ(snapshot(h.path() / "AppData/Roaming/tool/Local Storage/leveldb").size(), 4u);
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{"📝 Cleaning log files from 1 directories (RECURSIVE)",
                                      "  Cleaning: " + (h.path() / "AppData/Local/Logs").string(),
                                      "✅ Log files cleaned: 4 files, 10 bytes freed"}));
}

TEST(AppCacheAndBrowserCleaners, WriteTheirLinesAndKeepWhatTheSelectionSkips) {
  CleaningFixture home;
  const auto& h = *home;
  h.write("AppData/Roaming/app/settings.json", "keep");
  h.write("AppData/Roaming/app/GPUCache/data_1", "1");
  h.write("AppData/Local/Google/Chrome/User Data/Default/Cache/Cache_Data/f_0001", "22");
  h.write("AppData/Local/Google/Chrome/User Data/Default/Cache/index", "333");
  CategoryEnvironment env(h);
  const std::string local = (h.path() / "AppData/Local").string();
  {
    ConsoleCapture console;
    const CleanResult browser = clean_browser_cache();
    EXPECT_EQ(browser.files_deleted, 2u);
    EXPECT_EQ(browser.space_freed, 5u);
    expect_fresh_record(browser, "clean_browser_cache");
    // Only the folder that exists gets a line; the count names all six fixed folders.
    EXPECT_EQ(
        console.lines(),
        (std::vector<std::string>{"🌐 Cleaning browser cache from 6 directories",
                                  "  Cleaning: " + local + "/Google/Chrome/User Data/Default/Cache",
                                  "✅ Browser cache cleaned: 2 files, 5 bytes freed"}));
    EXPECT_TRUE(fs::is_directory(local + "/Google/Chrome/User Data/Default/Cache"));
    EXPECT_FALSE(fs::exists(local + "/Google/Chrome/User Data/Default/Cache/Cache_Data"));
  }
  {
    ConsoleCapture console;
    const CleanResult cache = clean_app_cache();
    EXPECT_EQ(cache.files_deleted, 1u);
    EXPECT_EQ(cache.space_freed, 1u);
    expect_fresh_record(cache, "clean_app_cache");
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"💾 Cleaning app cache from 2 directories (RECURSIVE)",
                                        "  Cleaning: " + (h.path() / "AppData/Roaming").string(),
                                        "  Cleaning: " + local}));
    EXPECT_TRUE(fs::exists(h.path() / "AppData/Roaming/app/settings.json"));
    EXPECT_TRUE(fs::is_directory(h.path() / "AppData/Roaming/app/GPUCache"));
  }
}

// Every folder of the browser table is emptied in the Windows layout, and each cache of every
// Firefox profile with it; the folders themselves stay. (This system's own layout takes its
// browser caches from the definitions: cleaner_engine_test.cpp.)
TEST(BrowserCleaner, EmptiesEveryTableFolderOfTheWindowsLayout) {
  CleaningFixture home;
  const auto& h = *home;
  const std::string local = (h.path() / "AppData/Local").string();
  std::vector<std::string> folders;
  for (const auto cache : cleaning::kNamedBrowserCaches)
    folders.push_back(local + "/" + std::string(cache));
  for (const auto cache : cleaning::kFirefoxProfileCaches) {
    folders.push_back(local + "/" + std::string(cleaning::kNamedFirefoxProfiles) + "/p1/" +
                      std::string(cache));
  }
  for (const std::string& folder : folders) {
    h.write(fs::relative(folder, h.path()).string() + "/sub/entry", "12");
  }
  ScopedEnv vars[] = {{"LOCALAPPDATA", local}, {"XDG_CACHE_HOME", ""}, {"HOME", h.str()}};
  ConsoleCapture console;
  const CleanResult result = clean_browser_cache();
  EXPECT_EQ(result.files_deleted, folders.size());
  EXPECT_EQ(result.space_freed, 2 * folders.size());
  for (const std::string& folder : folders) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(fs::is_empty(folder)) << folder;
  }
}

TEST(AppCacheCleaner, KeepsTheDataOfAnAccountNamedTmp) {
  CleaningFixture root;
  const auto& r = *root;
  const auto home = r.folder("tmp");
  r.write("tmp/AppData/Roaming/editor/settings.json", "keep");
  r.write("tmp/AppData/Local/editor/state.db", "keep");
  r.write("tmp/AppData/Local/editor/Cache/blob", "x");
  ScopedEnv home_env("HOME", home.string());
  ScopedEnv roaming("APPDATA", (home / "AppData/Roaming").string());
  ScopedEnv local("LOCALAPPDATA", (home / "AppData/Local").string());
  ScopedEnv temp("TEMP", (home / "AppData/Local/Temp").string());
  ConsoleCapture console;
  const CleanResult cache = clean_app_cache();
  EXPECT_EQ(cache.files_deleted, 1u);
  EXPECT_TRUE(fs::exists(home / "AppData/Roaming/editor/settings.json"));
  EXPECT_TRUE(fs::exists(home / "AppData/Local/editor/state.db"));
  EXPECT_FALSE(fs::exists(home / "AppData/Local/editor/Cache/blob"));
}

// A home with cleanable files of every category beside files a user would miss.
TEST(CategoryCleaners, DeleteExactlyWhatTheScanListedAndNothingProtected) {
  CleaningFixture home;
  const auto& h = *home;
  const std::string cleanable[] = {
      "AppData/Local/Temp/x.dat",
      "AppData/Local/Temp/build/obj/a.o",
      "AppData/Local/Temp/~WRL0001.tmp",
      "AppData/Local/Google/Chrome/User Data/Default/Cache/Cache_Data/f_0001",
      "AppData/Local/Google/Chrome/User Data/Default/Code Cache/js/index",
      "AppData/Local/Microsoft/Edge/User Data/Default/Cache/data_0",
      "AppData/Local/Mozilla/Firefox/Profiles/abc.default/cache2/entries/0A1B",
      "AppData/Local/Mozilla/Firefox/Profiles/abc.default/startupCache/scriptCache.bin",
      "AppData/Local/Logs/update.log",
      "AppData/Local/Logs/deep/er/install.log",
      "AppData/Roaming/Code/GPUCache/data_1",
      "AppData/Roaming/Code/logs/main.log",
      "AppData/Roaming/editor/backup/notes.txt.bak",
      "AppData/Roaming/editor/settings.json.old",
      "AppData/Local/app/tmp/part.dat",
  };
  const std::string protected_files[] = {
      "Documents/thesis.docx",
      "Documents/temperature-log.csv",
      "Documents/report.BAK",
      "AppData/Roaming/Microsoft/Templates/Normal.dotm",
      "AppData/Roaming/Microsoft/Templates/Letters/letter.dotx",
      "AppData/Roaming/project/.git/HEAD",
      "AppData/Roaming/project/.git/objects/ab/cdef01",
      "AppData/Roaming/project/.git/config",
      "AppData/Roaming/editor/settings.json",
      "AppData/Roaming/editor/keybindings.json",
      "AppData/Local/app/config.ini",
      "AppData/Local/app/Caches/store.db",
      "AppData/Local/SystemTools/x.tmp",
      "AppData/Roaming/Code/Local Storage/leveldb/CURRENT",
      "AppData/Roaming/Code/Local Storage/leveldb/MANIFEST-000001",
      "AppData/Roaming/Code/Local Storage/leveldb/000003.log",
      "AppData/Roaming/Code/Local Storage/leveldb/LOG",
      "AppData/Roaming/Code/Local Storage/leveldb/LOG.old",
      "AppData/Local/Temp/dbs/session/CURRENT",
      "AppData/Local/Temp/dbs/session/MANIFEST-000004",
      "AppData/Local/Temp/dbs/session/000005.log",
  };
  int n = 0;
  for (const auto& path : cleanable) h.write(path, "cleanable " + std::to_string(++n));
  for (const auto& path : protected_files) h.write(path, "keep " + std::to_string(++n));
  const auto before = snapshot(h.path());
  CategoryEnvironment env(h);
  ConsoleCapture console;
  RecordedEvents window;

  const Json scan = scan_for_cleaning(window);
  std::set<std::string> listed;
  for (const Json& file : scan["files"]) {
    listed.insert(file["path"].get<std::string>().substr(h.str().size() + 1));
  }
  clean_temp_files();
  clean_browser_cache();
  clean_log_files();
  clean_app_cache();

  const auto after = snapshot(h.path());
  std::set<std::string> deleted;
  for (const auto& [path, content] : before) {
    if (!after.contains(path)) deleted.insert(path);
  }
  EXPECT_EQ(deleted, listed);
  EXPECT_EQ(deleted, std::set<std::string>(std::begin(cleanable), std::end(cleanable)));
  for (const auto& path : protected_files) {
    ASSERT_TRUE(after.contains(path)) << path;
    EXPECT_EQ(after.at(path), before.at(path)) << path;
  }
  EXPECT_EQ(after.size(), std::size(protected_files));
}

}  // namespace
}  // namespace brivantor
