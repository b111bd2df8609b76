#include "commands/cleaner/cleaner_rules.h"

#include <gtest/gtest.h>

#include "commands/cleaner/cleaner_folders.h"

namespace brivantor::cleaning {
namespace {

TEST(CleaningSelections, FilteredAndLogRulesOverPathAndName) {
  struct Case {
    const char* path;
    bool filtered;
    bool log;
  };
  const Case cases[] = {
      // Cleanable words count only where no letter follows them.
      {"C:/Users/a/AppData/Local/Temp/x.dat", true, false},
      {"/home/a/.local/share/app/Cache/f_0001", true, false},
      {"/home/a/.cache/mozilla/firefox/p/cache2/entries/ABCD", true, false},
      {"/home/a/.config/chromium/Default/GPUCache/data_1", true, false},
      {"/home/a/app/tmp", true, false},
      {"/home/a/AppData/Roaming/Microsoft/Templates/Normal.dotm", false, false},
      {"/home/a/AppData/Roaming/lab/temperature-log.csv", false, false},
      {"/home/a/AppData/Roaming/app/Caches/x", false, false},
      {"/home/a/AppData/Roaming/app/attempts.txt", false, false},
      {"/home/a/AppData/Roaming/app/tempête/x", false, false},  // a non-ASCII letter follows
      // Extensions are compared case-sensitively with the name.
      {"/home/a/AppData/Roaming/app/report.bak", true, false},
      {"/home/a/AppData/Roaming/app/report.BAK", false, false},
      {"/home/a/AppData/Roaming/app/x.old", true, false},
      {"/home/a/AppData/Roaming/app/x.cache", true, false},
      {"/home/a/AppData/Roaming/app/x.temp", true, false},
      {"/home/a/AppData/Roaming/app/settings.json", false, false},
      // Protected fragments win over everything, in the lower-case path.
      {"C:/Users/a/AppData/Local/SystemTools/x.tmp", false, false},
      {"/home/a/AppData/Local/Kernel/Temp/x", false, false},
      {"/home/a/AppData/Local/tool/bin/cache.tmp", false, false},
      {"/home/a/AppData/Local/thing.app/Contents/x.tmp", false, false},
      // Logs: the path ends with ".log" (case-sensitive); "system" and "kernel" only in the name.
      {"/home/a/AppData/Local/app/app.log", true, true},
      {"/home/a/AppData/Local/app/app.LOG", false, false},
      {"/home/a/AppData/Local/app/systemcheck.log", false, false},
      {"/home/a/AppData/Local/system/kernel/app.log", false, true},
      {"/home/a/AppData/Local/app/app.log.1", false, false},
  };
  for (const Case& c : cases) {
    const std::string path = c.path;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_EQ(filtered_selection(path, name), c.filtered) << path;
    EXPECT_EQ(log_selection(path, name), c.log) << path;
    EXPECT_EQ(selects(Selection::Filtered, path, name, false), c.filtered) << path;
    EXPECT_EQ(selects(Selection::Logs, path, name, false), c.log) << path;
    EXPECT_TRUE(selects(Selection::EveryFile, path, name, false)) << path;
  }
}

TEST(CleaningSelections, TheAccountNameNeverMakesAFileCleanable) {
  struct Case {
    const char* path;
    const char* home;
    bool filtered;
  };
  const Case cases[] = {
      {"/home/tmp/.config/Code/User/settings.json", "/home/tmp", false},
      {"/home/tmp/.config/Code/User/settings.json", "/home/tmp/", false},
      {"C:/Users/Temp/AppData/Roaming/app/data.db", "C:/Users/Temp", false},
      {"/home/cache/.config/app/GPUCache/data_1", "/home/cache", true},
      {"/home/tmp/.cache/thumbnails/x.png", "/home/tmp", true},
      {"/home/tmp/.config/app/x.bak", "/home/tmp", true},
      {"/home/tmp/.config/system/x.bak", "/home/tmp", false},
      // Outside the home, and with a home that only shares a prefix, the whole path counts.
      {"/tmp/session/x.dat", "/home/tmp", true},
      {"/home/tmp2/x.dat", "/home/tmp", true},
      {"/home/tmp/a.dat", "", true},
  };
  for (const Case& c : cases) {
    const std::string path = c.path;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_EQ(filtered_selection(path, name, c.home), c.filtered) << path << " home " << c.home;
    EXPECT_EQ(selects(Selection::Filtered, path, name, false, c.home), c.filtered) << path;
  }
}

TEST(CleaningSelections, NothingInADatabaseFolderIsSelected) {
  struct Case {
    std::vector<std::string> names;
    bool database;
  };
  const Case cases[] = {
      {{"000003.log", "CURRENT", "LOCK", "LOG", "MANIFEST-000001"}, true},
      {{"CURRENT", "MANIFEST-000012", "MANIFEST-000013"}, true},
      {{"CURRENT", "app.log"}, false},
      {{"MANIFEST-000001", "000003.log"}, false},
      {{"current", "manifest-000001"}, false},
      {{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(names_mark_database(c.names), c.database);

  const std::string leveldb = "/home/a/.config/chromium/Default/Local Storage/leveldb/";
  for (const char* name : {"000003.log", "LOG", "LOG.old", "CURRENT"}) {
    for (Selection selection : {Selection::Filtered, Selection::Logs, Selection::EveryFile}) {
      EXPECT_FALSE(selects(selection, leveldb + name, name, true)) << name;
    }
  }
}

TEST(CleaningSelections, NamesThatAreNotUtf8CountAsEmpty) {
  EXPECT_EQ(name_text("x.tmp"), "x.tmp");
  EXPECT_EQ(name_text("x\xff.tmp"), "");
  EXPECT_FALSE(filtered_selection("/home/a/app/x\xef\xbf\xbd.bak", ""));
}

TEST(CleaningFolders, NamedVariablesGiveTheWindowsLayout) {
  const std::optional<UserFolder> local = UserFolder{"/h/Local", true};
  const std::optional<UserFolder> roaming = UserFolder{"/h/Roaming", true};
  EXPECT_EQ(temp_dirs(UserFolder{"/h/Temp", true}), std::vector<std::string>{"/h/Temp"});
  EXPECT_EQ(log_dirs(local, "/h/.local/state"), std::vector<std::string>{"/h/Local/Logs"});
  EXPECT_EQ(app_cache_dirs(roaming, local), (std::vector<std::string>{"/h/Roaming", "/h/Local"}));
  EXPECT_EQ(firefox_profiles_folder(local), "/h/Local/Mozilla/Firefox/Profiles");
  EXPECT_EQ(browser_cache_dirs(local, {"/h/Local/Mozilla/Firefox/Profiles/p1"}),
            (std::vector<std::string>{
                "/h/Local/Google/Chrome/User Data/Default/Cache",
                "/h/Local/Google/Chrome/User Data/Default/Code Cache",
                "/h/Local/Microsoft/Edge/User Data/Default/Cache",
                "/h/Local/Microsoft/Edge/User Data/Default/Code Cache",
                "/h/Local/BraveSoftware/Brave-Browser/User Data/Default/Cache",
                "/h/Local/BraveSoftware/Brave-Browser/User Data/Default/Code Cache",
                "/h/Local/Mozilla/Firefox/Profiles/p1/cache2",
                "/h/Local/Mozilla/Firefox/Profiles/p1/jumpListCache",
                "/h/Local/Mozilla/Firefox/Profiles/p1/startupCache",
            }));
}

TEST(CleaningFolders, UnsetVariablesGiveThisSystemsLayout) {
  const std::optional<UserFolder> cache_home = UserFolder{"/h/.cache", false};
  EXPECT_EQ(log_dirs(cache_home, "/h/.local/state"), std::vector<std::string>{"/h/.local/state"});
  EXPECT_EQ(firefox_profiles_folder(cache_home), "/h/.cache/mozilla/firefox");
  const auto dirs = browser_cache_dirs(cache_home, {"/h/.cache/mozilla/firefox/abc.default"});
  EXPECT_EQ(dirs, (std::vector<std::string>{
                      "/h/.cache/google-chrome/Default/Cache",
                      "/h/.cache/google-chrome/Default/Code Cache",
                      "/h/.cache/chromium/Default/Cache",
                      "/h/.cache/chromium/Default/Code Cache",
                      "/h/.cache/microsoft-edge/Default/Cache",
                      "/h/.cache/microsoft-edge/Default/Code Cache",
                      "/h/.cache/BraveSoftware/Brave-Browser/Default/Cache",
                      "/h/.cache/BraveSoftware/Brave-Browser/Default/Code Cache",
                      "/h/.cache/mozilla/firefox/abc.default/cache2",
                      "/h/.cache/mozilla/firefox/abc.default/jumpListCache",
                      "/h/.cache/mozilla/firefox/abc.default/startupCache",
                  }));
  // Absent folders are simply left out.
  EXPECT_TRUE(temp_dirs(std::nullopt).empty());
  EXPECT_TRUE(browser_cache_dirs(std::nullopt, {}).empty());
  EXPECT_TRUE(log_dirs(std::nullopt, std::nullopt).empty());
  EXPECT_EQ(app_cache_dirs(std::nullopt, cache_home), std::vector<std::string>{"/h/.cache"});
}

}  // namespace
}  // namespace brivantor::cleaning
