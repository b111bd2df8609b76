// The cleaners the definitions describe, over a home that holds what people keep beside real
// caches: every cache place is taken, and nothing a person would miss, whatever its name says.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "commands/cleaner/cleaner.h"
#include "commands/command_table.h"
#include "commands/schedule/schedule.h"
#include "support/cleaner_definitions.h"
#include "support/cleaning_fixture.h"
#include "support/console_capture.h"

extern char** environ;

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using cleaning::Catalog;
using cleaning::Machine;
using cleaning::Variables;
using testing::CleaningFixture;
using testing::ConsoleCapture;
using testing::ScopedEnv;
using testing::snapshot;

constexpr std::int64_t kDay = 24 * 60 * 60;

std::int64_t real_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A home whose every folder the variables name lies inside it, the program's own folders too.
class Home {
 public:
  Home()
      : home_("HOME", h().str()),
        cache_("XDG_CACHE_HOME", h().str() + "/.cache"),
        config_("XDG_CONFIG_HOME", h().str() + "/.config"),
        data_("XDG_DATA_HOME", h().str() + "/.local/share"),
        state_("XDG_STATE_HOME", h().str() + "/.local/state"),
        temp_("TEMP", ""),
        roaming_("APPDATA", ""),
        local_("LOCALAPPDATA", ""),
        tmpdir_("TMPDIR", h().str() + "/tmp") {}

  const testing::TempFolder& h() const { return *fixture_; }
  std::string str() const { return h().str(); }

  Variables variables() const {
    Variables variables;
    variables.folders = {{"HOME", str()},
                         {"XDG_CACHE_HOME", str() + "/.cache"},
                         {"XDG_CONFIG_HOME", str() + "/.config"},
                         {"XDG_DATA_HOME", str() + "/.local/share"},
                         {"XDG_STATE_HOME", str() + "/.local/state"},
                         {"TMP", str() + "/tmp"},
                         {"VAR_TMP", str() + "/var/tmp"}};
    return variables;
  }

 private:
  CleaningFixture fixture_;
  ScopedEnv home_, cache_, config_, data_, state_, temp_, roaming_, local_, tmpdir_;
};

Catalog fixture_catalog() {
  return cleaning::load_catalog({testing::fixture_definitions().string(), std::nullopt, true});
}

// Three days ahead: files made now count as three days old, whatever their change time.
Machine machine_of(const Home& home, Catalog catalog = fixture_catalog(),
                   std::set<std::string> processes = {}) {
  Machine machine = cleaning::read_machine(std::move(catalog), home.variables(), processes);
  machine.now = real_now() + 3 * kDay;
  return machine;
}

std::set<std::string> listed(const Json& scan, const std::string& home) {
  std::set<std::string> paths;
  for (const Json& file : scan["files"])
    paths.insert(file["path"].get<std::string>().substr(home.size() + 1));
  return paths;
}

// What people keep: none of it may be taken.
const std::vector<std::string> kKept = {
    // Chromium's profile: service workers, site storage, bookmarks and their copy.
    ".config/chromium/Default/Service Worker/ScriptCache/index-dir/the-real-index",
    ".config/chromium/Default/Service Worker/CacheStorage/0a/index",
    ".config/chromium/Default/Bookmarks",
    ".config/chromium/Default/Bookmarks.bak",
    ".config/chromium/Default/Local Storage/leveldb/000003.log",
    ".config/chromium/Default/Preferences",
    // An Electron application, with no definition of its own: the same folders.
    ".config/Signal/Service Worker/ScriptCache/index-dir/the-real-index",
    ".config/Signal/Local Storage/leveldb/000003.log",
    ".config/Signal/config.json",
    // Firefox with its profile in the configuration home: offline web-app data.
    ".config/mozilla/firefox/p1.default/storage/default/https+++app.example/cache/morgue/1.final",
    ".config/mozilla/firefox/p1.default/places.sqlite",
    ".config/mozilla/firefox/p1.default/sessionstore-backups/recovery.baklz4",
    ".mozilla/firefox/p2.default/storage/default/https+++b.example/cache/entry",
    ".mozilla/firefox/p2.default/prefs.js",
    // Installed LibreOffice extensions, OBS scene backups, an input method's dictionary.
    ".config/libreoffice/4/user/uno_packages/cache/registry/x.xcd",
    ".config/obs-studio/basic/scenes/Untitled.json.bak",
    ".config/fcitx5/pinyin/user.dict.old",
    ".local/share/fcitx5/pinyin/user.dict.old",
    // Caches that are not: input method registry, offline mail, password manager settings, the
    // desktop's compiled interface.
    ".cache/ibus/bus/registry",
    ".cache/evolution/mail/1/folders/INBOX/cur/1.eml",
    ".cache/keepassxc/keepassxc.ini",
    ".cache/plasmashell/qmlcache/abc.qmlc",
    // The program's own folders.
    ".cache/brivantor/WebKitCache/blob.tmp",
    ".config/brivantor/cleaners/readme.txt",
    ".local/state/brivantor/history.log",
    // Only core files of the home itself, only cache folders of the npm cache.
    "core.txt",
    "Documents/core",
    "Documents/report.log",
    ".npm/_logs/notes.txt",
    ".npm/config.json",
    // The Trash's own sizes cache is no trashed file.
    ".local/share/Trash/directorysizes",
    // Temp work of today.
    "tmp/fresh.tmp",
};

// Real cache places: each must be taken.
const std::vector<std::string> kTaken = {
    ".cache/chromium/Default/Cache/Cache_Data/f_000001",
    ".cache/chromium/Default/Code Cache/js/index",
    ".config/chromium/Default/GPUCache/data_1",
    ".config/chromium/Crash Reports/pending/abc.dmp",
    ".cache/mozilla/firefox/p1.default/cache2/entries/ABC",
    ".cache/mozilla/firefox/p2.default/cache2/entries/DEF",
    ".mozilla/firefox/p2.default/startupCache/scriptCache.bin",
    ".mozilla/firefox/Crash Reports/pending/x.dmp",
    ".local/share/Trash/files/doc.txt",
    ".local/share/Trash/info/doc.txt.trashinfo",
    ".local/share/Trash/files/dir/a.txt",
    ".local/share/Trash/files/dir/sub/b.txt",
    ".local/share/Trash/info/dir.trashinfo",
    ".local/share/Trash/info/gone.trashinfo",
    ".npm/_cacache/content-v2/sha512/ab/cd",
    ".npm/_logs/2024-01-01T00_00_00_000Z-debug-0.log",
    "tmp/old.tmp",
    "tmp/build/deeper.o",
    "var/tmp/old-build.o",
    "core",
    "core.1234",
    ".thumbnails/normal/x.png",
    ".cache/thumbnails/large/y.png",
    ".xsession-errors",
    ".xsession-errors.old",
    ".var/app/org.gimp.GIMP/cache/fontconfig/x",
    "snap/firefox/common/.cache/x",
    // The generic cleaners: caches and logs of applications without a definition.
    ".cache/someapp/data.bin",
    ".config/someapp/cache/blob",
    ".config/someapp/logs/main.log",
    ".local/state/someapp/run.log",
};

void build_home(const testing::TempFolder& h) {
  for (const std::string& path : kKept) h.write(path, "keep " + path);
  for (const std::string& path : kTaken) h.write(path, "take");
  h.write(".config/chromium/Local State", R"({"profile": {"info_cache": {"Default": {}}}})");
  h.write(".config/chromium/Default/Local Storage/leveldb/CURRENT", "MANIFEST-000001");
  h.write(".config/chromium/Default/Local Storage/leveldb/MANIFEST-000001", "m");
  h.write(".config/Signal/Local Storage/leveldb/CURRENT", "MANIFEST-000001");
  h.write(".config/Signal/Local Storage/leveldb/MANIFEST-000001", "m");
  h.write(".config/mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=1\nPath=p1.default\n");
  h.write(".mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=1\nPath=p2.default\n");
  h.write(".config/someapp/settings.json", "keep");
  // A link inside a cache place, to a folder outside it.
  h.write("outside/precious.txt", "precious");
  fs::create_directory_symlink(h.path() / "outside",
                               h.path() / ".cache/chromium/Default/Cache/link-out");
  fs::create_symlink(h.path() / "outside/precious.txt",
                     h.path() / ".cache/chromium/Default/Cache/file-link");
}

// The young temp file: read and written an hour before the test's clock.
void make_fresh(const testing::TempFolder& h, std::int64_t now) {
  const timespec times[2] = {{now - 3600, 0}, {now - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (h.path() / "tmp/fresh.tmp").c_str(), times, 0), 0);
}

TEST(CleanerEngine, TakesEveryCachePlaceAndNothingPeopleKeep) {
  Home home;
  const auto& h = home.h();
  build_home(h);
  bool someone_else = geteuid() == 0;
  if (someone_else) {
    h.write("tmp/theirs.tmp", "theirs");
    ASSERT_EQ(chown((h.path() / "tmp/theirs.tmp").c_str(), 65534, 65534), 0);
  }
  const Machine machine = machine_of(home);
  make_fresh(h, *machine.now);
  ConsoleCapture console;
  NoEvents window;

  const Json scan = scan_cleanable(machine, false, window).to_json();

  const auto paths = listed(scan, home.str());
  for (const std::string& path : kKept) EXPECT_FALSE(paths.contains(path)) << path;
  if (someone_else) {
    EXPECT_FALSE(paths.contains("tmp/theirs.tmp"));
  }
  for (const std::string& path : kTaken) EXPECT_TRUE(paths.contains(path)) << path;
  EXPECT_EQ(paths, std::set<std::string>(kTaken.begin(), kTaken.end()));
  EXPECT_EQ(scan["unique_files"], kTaken.size());
  EXPECT_EQ(scan["total_files"], kTaken.size());
  EXPECT_TRUE(scan["notes"].empty()) << scan["notes"];
  // Each record names the row that takes it; the category is its definition's.
  for (const Json& file : scan["files"]) {
    const std::string path = file["path"];
    if (path.ends_with("/.xsession-errors")) {
      EXPECT_EQ(file["cleaner"], "desktop.session_errors");
    }
    if (path.ends_with("/Cache_Data/f_000001")) {
      EXPECT_EQ(file["cleaner"], "chromium.cache");
      EXPECT_EQ(file["category"], "browser");
    }
    if (path.ends_with("/someapp/data.bin")) {
      EXPECT_EQ(file["cleaner"], "other_caches.files");
    }
    if (path.ends_with("/run.log")) {
      EXPECT_EQ(file["cleaner"], "other_logs.files");
    }
  }
  // The answer's cleaners: found ones, with their rows' figures.
  std::set<std::string> cleaners;
  for (const Json& cleaner : scan["cleaners"]) cleaners.insert(cleaner["id"]);
  EXPECT_EQ(cleaners,
            (std::set<std::string>{"chromium", "desktop", "firefox", "npm", "other_caches",
                                   "other_logs", "sandboxed_apps", "temporary_files", "trash"}));

  // The clean deletes exactly what the scan listed; the places and the link stay.
  const auto before = snapshot(h.path());
  std::vector<std::string> ids;
  for (const cleaning::Definition& definition : machine.catalog.definitions)
    ids.push_back(definition.id);
  const Answer cleaned = clean_cleaners(machine, ids);
  ASSERT_TRUE(cleaned.is_ok()) << cleaned.error();
  EXPECT_EQ(cleaned.value()["files_deleted"], kTaken.size());
  const auto after = snapshot(h.path());
  std::set<std::string> deleted;
  for (const auto& [path, content] : before)
    if (!after.contains(path)) deleted.insert(path);
  EXPECT_EQ(deleted, paths);
  for (const std::string& path : kKept) {
    ASSERT_TRUE(after.contains(path)) << path;
    EXPECT_EQ(after.at(path), "keep " + path);
  }
  EXPECT_EQ(testing::read_text(h.path() / "outside/precious.txt"), "precious");
  EXPECT_TRUE(fs::is_symlink(h.path() / ".cache/chromium/Default/Cache/link-out"));
  EXPECT_TRUE(fs::is_directory(h.path() / ".cache/chromium/Default/Cache"));
  EXPECT_FALSE(fs::exists(h.path() / ".cache/chromium/Default/Cache/Cache_Data"));
  EXPECT_FALSE(fs::exists(h.path() / ".local/share/Trash/files/dir"));
  EXPECT_TRUE(fs::is_directory(h.path() / "tmp"));
}

// A definition's own text, with one row per entry of `rows` (id, places JSON).
std::string definition_text(const std::string& id, const std::string& rows,
                            const std::string& extra = "") {
  return R"({"id": ")" + id + R"(", "label": {"fr": "Essai", "en": "Trial"}, "group": "media",
            "category": "cache", "rows": [)" +
         rows + "]" + extra + "}";
}

Catalog catalog_of(const std::vector<std::string>& texts) {
  Catalog catalog;
  catalog.protected_list = cleaning::ProtectedList{};
  for (const std::string& text : texts) {
    auto parsed =
        cleaning::parse_definition(text, cleaning::Origin::Shipped, cleaning::category_keys());
    EXPECT_TRUE(parsed.value) << parsed.refusal.en;
    if (parsed.value) catalog.definitions.push_back(std::move(*parsed.value));
  }
  return catalog;
}

TEST(CleanerEngine, EachFileIsCountedAndDeletedOnceWhateverCoversIt) {
  Home home;
  const auto& h = home.h();
  h.write(".cache/app/a.bin", "12345");
  h.write(".cache/app/logs/b.log", "12");
  fs::create_hard_link(h.path() / ".cache/app/a.bin", h.path() / ".cache/app/hard.bin");
  const Machine machine = machine_of(
      home, catalog_of({definition_text("twice",
                                        R"({"id": "all", "label": {"fr": "Tout", "en": "All"},
                                "places": [{"path": "$XDG_CACHE_HOME/app", "take": "every_file"}]},
                               {"id": "logs", "label": {"fr": "Journaux", "en": "Logs"},
                                "places": [{"path": "$XDG_CACHE_HOME/app", "take": "logs"},
                                           {"path": "$XDG_CACHE_HOME/app/logs",
                                            "take": "every_file"}]})"),
                        definition_text("again",
                                        R"({"id": "all", "label": {"fr": "T", "en": "A"},
                                "places": [{"path": "$XDG_CACHE_HOME/app", "take": "every_file"}]})")}));
  ConsoleCapture console;
  NoEvents window;
  const Json scan = scan_cleanable(machine, false, window).to_json();
  EXPECT_EQ(scan["unique_files"], 2);
  EXPECT_EQ(scan["unique_bytes"], 7);
  EXPECT_EQ(scan["total_files"], 2);
  EXPECT_EQ(scan["files"].size(), 2u);
  ASSERT_EQ(scan["cleaners"].size(), 2u);
  EXPECT_EQ(scan["cleaners"][0]["rows"][0]["files_count"], 2);
  EXPECT_EQ(scan["cleaners"][0]["rows"][1]["files_count"], 0);
  EXPECT_EQ(scan["cleaners"][1]["files_count"], 0);

  const Answer cleaned = clean_cleaners(machine, {"again", "twice.logs", "twice"});
  ASSERT_TRUE(cleaned.is_ok()) << cleaned.error();
  EXPECT_EQ(cleaned.value()["files_deleted"], 2);
  EXPECT_EQ(cleaned.value()["space_freed"], 7);
  EXPECT_EQ(cleaned.value()["operation"], "clean_cleaners");
  EXPECT_EQ(cleaned.value()["cleaners"].size(), 2u);
  EXPECT_EQ(cleaned.value()["cleaners"][0]["id"], "again");
  EXPECT_EQ(cleaned.value()["cleaners"][0]["files_deleted"], 2);
  EXPECT_EQ(cleaned.value()["cleaners"][1]["files_deleted"], 0);
  EXPECT_FALSE(fs::exists(h.path() / ".cache/app/logs/b.log"));
}

TEST(CleanerEngine, AnUnknownNameIsRefusedBeforeAnythingGoes) {
  Home home;
  home.h().write(".cache/thumbnails/x.png", "1");
  const Machine machine = machine_of(home);
  for (const char* name :
       {"nope", "desktop.nope", "desktop.", ".thumbnails", "desktop.thumbnails.x"}) {
    const Answer refused = clean_cleaners(machine, {"desktop.thumbnails", name});
    ASSERT_FALSE(refused.is_ok()) << name;
    EXPECT_EQ(refused.error_code(), ErrorCode::CleanerUnknown);
    EXPECT_EQ(refused.error_details(), std::vector<std::string>{name});
  }
  EXPECT_FALSE(clean_cleaners(machine, {}).is_ok());
  EXPECT_TRUE(fs::exists(home.h().path() / ".cache/thumbnails/x.png"));
}

// A program named like a definition's process: its cleaner waits until it ends, and says so.
TEST(CleanerEngine, ARunningApplicationIsLeftWithItsNote) {
  Home home;
  const auto& h = home.h();
  h.write(".cache/sleeper/blob", "12345");
  const fs::path program = h.path() / "bin/brvtest_sleeper";
  fs::create_directories(program.parent_path());
  fs::copy_file("/bin/sleep", program);
  fs::permissions(program, fs::perms::owner_all);
  char arg0[] = "brvtest_sleeper";
  char arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{pid};
  // The program is running once its executable is the copy.
  for (int tries = 0; tries < 100; ++tries) {
    std::error_code ec;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == program) break;
    usleep(10000);
  }
  const std::string sleeper = R"({"id": "sleeper", "label": {"fr": "Dormeur", "en": "Sleeper"},
      "group": "media", "category": "cache", "processes": ["brvtest_sleeper"],
      "rows": [{"id": "cache", "label": {"fr": "Cache", "en": "Cache"},
                "places": [{"path": "$XDG_CACHE_HOME/sleeper", "take": "every_file"}]}]})";
  Machine machine = cleaning::read_machine(catalog_of({sleeper}), home.variables());
  ASSERT_TRUE(machine.running(*machine.catalog.find("sleeper")));
  ConsoleCapture console;
  NoEvents window;

  const Json scan = scan_cleanable(machine, false, window).to_json();
  EXPECT_TRUE(scan["files"].empty());
  EXPECT_EQ(scan["total_files"], 0);
  ASSERT_EQ(scan["cleaners"].size(), 1u);
  EXPECT_EQ(scan["cleaners"][0]["running"], true);
  EXPECT_EQ(scan["cleaners"][0]["files_count"], 1);  // what it holds, left to a later clean
  ASSERT_EQ(scan["notes"].size(), 1u);
  EXPECT_EQ(scan["notes"][0],
            (Json{{"code", "application_running"},
                  {"cleaner", "sleeper"},
                  {"fr", "Dormeur est ouvert : fermez-le pour nettoyer son cache"},
                  {"en", "Sleeper is running: close it to clean its cache"}}));
  const Json listing = list_cleaners(machine);
  EXPECT_EQ(listing["cleaners"][0]["running"], true);
  EXPECT_EQ(listing["cleaners"][0]["found"], true);

  const Answer cleaned = clean_cleaners(machine, {"sleeper"});
  ASSERT_TRUE(cleaned.is_ok());
  EXPECT_EQ(cleaned.value()["cleaners"][0]["skipped"], "running");
  EXPECT_EQ(cleaned.value()["notes"][0]["code"], "application_running");
  EXPECT_TRUE(fs::exists(h.path() / ".cache/sleeper/blob"));
  // The category clean leaves it too.
  const CleanResult category = clean_category(machine, cleaning::category_row("cache"));
  EXPECT_EQ(category.files_deleted, 0u);
  EXPECT_TRUE(fs::exists(h.path() / ".cache/sleeper/blob"));
}

TEST(CleanerEngine, RowsThatNeedTheAdministratorAreListedNeverCleaned) {
  Home home;
  home.h().write("var-cache/apt/archives/x.deb", "123");
  Variables variables = home.variables();
  const std::string apt = R"({"id": "apt", "label": {"fr": "APT", "en": "APT"},
      "group": "system", "category": "cache", "needs_root": true,
      "rows": [{"id": "archives", "label": {"fr": "Paquets", "en": "Packages"},
                "places": [{"path": "$HOME/var-cache/apt/archives", "take": "every_file"}]}]})";
  Machine machine = cleaning::read_machine(catalog_of({apt}), variables, std::set<std::string>{});
  ConsoleCapture console;
  NoEvents window;
  const Json scan = scan_cleanable(machine, false, window).to_json();
  EXPECT_TRUE(scan["files"].empty());
  ASSERT_EQ(scan["cleaners"].size(), 1u);
  EXPECT_EQ(scan["cleaners"][0]["needs_root"], true);
  EXPECT_EQ(list_cleaners(machine)["cleaners"][0]["needs_root"], true);
  const Answer cleaned = clean_cleaners(machine, {"apt.archives"});
  ASSERT_TRUE(cleaned.is_ok());
  EXPECT_EQ(cleaned.value()["cleaners"][0]["skipped"], "needs_root");
  EXPECT_TRUE(fs::exists(home.h().path() / "var-cache/apt/archives/x.deb"));
}

// A trashed entry goes with its description, and an entry that stays keeps its description.
TEST(CleanerEngine, TrashFilesAndTheirInfoGoTogether) {
  Home home;
  const auto& h = home.h();
  h.write(".local/share/Trash/files/a.txt", "1");
  h.write(".local/share/Trash/info/a.txt.trashinfo", "[Trash Info]\n");
  h.write(".local/share/Trash/files/held.txt", "22");
  h.write(".local/share/Trash/info/held.txt.trashinfo", "[Trash Info]\n");
  h.write(".local/share/Trash/files/dir/x", "333");
  h.write(".local/share/Trash/info/dir.trashinfo", "[Trash Info]\n");
  fs::create_symlink("/etc/hostname", h.path() / ".local/share/Trash/files/link");
  h.write(".local/share/Trash/info/link.trashinfo", "[Trash Info]\n");
  // A second Trash on another volume, as the mount table would give it.
  h.write("volume/.Trash-1000/files/v.txt", "4444");
  h.write("volume/.Trash-1000/info/v.txt.trashinfo", "[Trash Info]\n");
  Variables variables = home.variables();
  variables.volume_trashes = {h.str() + "/volume/.Trash-1000"};
  Catalog catalog =
      cleaning::load_catalog({testing::fixture_definitions().string(), std::nullopt, false});
  Machine machine = cleaning::read_machine(std::move(catalog), variables, std::set<std::string>{});
  ConsoleCapture console;
  NoEvents window;

  const Json scan = scan_cleanable(machine, false, window).to_json();
  std::vector<std::string> order;
  for (const Json& file : scan["files"]) {
    if (file["cleaner"] == "trash.files")
      order.push_back(file["path"].get<std::string>().substr(h.str().size() + 1));
  }
  // Each entry's files, then its description.
  const auto at = [&](const std::string& path) {
    return std::find(order.begin(), order.end(), path) - order.begin();
  };
  EXPECT_EQ(order.size(), 10u);
  EXPECT_EQ(at(".local/share/Trash/info/a.txt.trashinfo"),
            at(".local/share/Trash/files/a.txt") + 1);
  EXPECT_EQ(at(".local/share/Trash/info/dir.trashinfo"), at(".local/share/Trash/files/dir/x") + 1);
  EXPECT_LT(at("volume/.Trash-1000/info/v.txt.trashinfo"), 10);

  std::ifstream held(h.path() / ".local/share/Trash/files/held.txt");
  ASSERT_TRUE(held.is_open());
  const Answer cleaned = clean_cleaners(machine, {"trash"});
  ASSERT_TRUE(cleaned.is_ok());
  EXPECT_EQ(cleaned.value()["files_deleted"], 8);
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(h.path() / ".local/share/Trash"))
    left.insert(fs::relative(entry.path(), h.path() / ".local/share/Trash").string());
  EXPECT_EQ(left,
            (std::set<std::string>{"files", "info", "files/held.txt", "info/held.txt.trashinfo"}));
  EXPECT_FALSE(fs::exists(h.path() / "volume/.Trash-1000/files/v.txt"));
  EXPECT_TRUE(fs::exists("/etc/hostname"));
}

// Shared temp folders: only the user's own files, and only those untouched for a day.
TEST(CleanerEngine, TempFilesYoungerThanADayOrSomeoneElsesStay) {
  Home home;
  const auto& h = home.h();
  h.write("tmp/old.tmp", "1");
  h.write("tmp/young.tmp", "1");
  h.write("tmp/read-today.tmp", "1");
  h.write("tmp/written-today.tmp", "1");
  h.write("tmp/work/.git/HEAD", "1");
  h.folder("tmp/just-made");
  const bool root = geteuid() == 0;
  if (root) {
    h.write("tmp/theirs.tmp", "1");
    ASSERT_EQ(chown((h.path() / "tmp/theirs.tmp").c_str(), 65534, 65534), 0);
    h.folder("tmp/.ICE-unix");
    ASSERT_EQ(chown((h.path() / "tmp/.ICE-unix").c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chmod((h.path() / "tmp").c_str(), 01777), 0);
  Machine machine = machine_of(home);
  const std::int64_t now = *machine.now;
  const auto touch = [&](const char* path, std::int64_t accessed, std::int64_t modified) {
    const timespec times[2] = {{accessed, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (h.path() / path).c_str(), times, 0), 0);
  };
  touch("tmp/young.tmp", now - 3600, now - 3600);
  touch("tmp/read-today.tmp", now - 3600, now - 3 * kDay);
  touch("tmp/written-today.tmp", now - 3 * kDay, now - 3600);
  touch("tmp/work/.git/HEAD", now - 3 * kDay, now - 3600);
  touch("tmp/just-made", now - 3600, now - 3600);

  const Answer cleaned = clean_cleaners(machine, {"temporary_files"});
  ASSERT_TRUE(cleaned.is_ok());
  EXPECT_EQ(cleaned.value()["files_deleted"], 1);
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(h.path() / "tmp"))
    left.insert(fs::relative(entry.path(), h.path() / "tmp").string());
  std::set<std::string> expected{"young.tmp", "read-today.tmp", "written-today.tmp", "work",
                                 "work/.git", "work/.git/HEAD", "just-made"};
  if (root) expected.insert({"theirs.tmp", ".ICE-unix"});
  EXPECT_EQ(left, expected);
  // A file made just now counts as new by its change time, whatever its other times say.
  Machine today =
      cleaning::read_machine(fixture_catalog(), home.variables(), std::set<std::string>{});
  h.write("tmp/moved-in.tmp", "1");
  touch("tmp/moved-in.tmp", real_now() - 3 * kDay, real_now() - 3 * kDay);
  ASSERT_TRUE(clean_cleaners(today, {"temporary_files"}).is_ok());
  EXPECT_TRUE(fs::exists(h.path() / "tmp/moved-in.tmp"));
}

// The command surface: its rows, their answers, and the category commands on this layout.
TEST(CleanerCommands, ListCleanAndTheCategoryCommandsThroughTheTable) {
  Home home;
  const auto& h = home.h();
  testing::ScopedCleaners cleaners({"temporary_files.json"});
  h.write(".cache/thumbnails/normal/a.png", "123");
  h.write(".xsession-errors", "12");
  h.write(".cache/otherapp/blob", "1234");
  h.write(".config/chromium/Default/Bookmarks", "keep");
  const auto table = command_table("window");
  const auto row = [&](std::string_view name) -> const Command& {
    for (const Command& command : table)
      if (command.name == name) return command;
    throw std::runtime_error("no row " + std::string(name));
  };
  ConsoleCapture console;
  NoEvents window;

  const Answer listing = run_command(row("list_cleaners_cmd"), Json::object(), window);
  ASSERT_TRUE(listing.is_ok());
  EXPECT_TRUE(row("list_cleaners_cmd").answered_at_once);
  std::map<std::string, Json> by_id;
  for (const Json& cleaner : listing.value()["cleaners"]) by_id[cleaner["id"]] = cleaner;
  ASSERT_TRUE(by_id.contains("desktop"));
  EXPECT_EQ(by_id["desktop"]["found"], true);
  EXPECT_EQ(by_id["desktop"]["label"], (Json{{"fr", "Bureau"}, {"en", "Desktop"}}));
  EXPECT_EQ(by_id["desktop"]["rows"][0],
            (Json{{"id", "desktop.thumbnails"},
                  {"label", Json{{"fr", "Vignettes"}, {"en", "Thumbnails"}}}}));
  EXPECT_EQ(by_id["npm"]["found"], false);
  EXPECT_EQ(by_id["other_caches"]["found"], true);
  EXPECT_EQ(listing.value()["groups"].size(), 6u);
  EXPECT_EQ(listing.value()["groups"][0]["id"], "browsers");

  const Answer cleaned = run_command(
      row("clean_cleaners_cmd"), Json{{"ids", Json::array({"desktop.session_errors"})}}, window);
  ASSERT_TRUE(cleaned.is_ok()) << cleaned.error();
  std::vector<std::string> keys;
  for (const auto& item : cleaned.value().items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "operation", "files_deleted", "space_freed",
                                            "timestamp", "status", "cleaners", "notes"}));
  EXPECT_EQ(cleaned.value()["files_deleted"], 1);
  EXPECT_EQ(cleaned.value()["cleaners"][0],
            (Json{{"id", "desktop"}, {"files_deleted", 1}, {"space_freed", 2}, {"skipped", ""}}));
  EXPECT_FALSE(fs::exists(h.path() / ".xsession-errors"));
  EXPECT_TRUE(fs::exists(h.path() / ".cache/thumbnails/normal/a.png"));

  const Answer unknown =
      run_command(row("clean_cleaners_cmd"), Json{{"ids", Json::array({"nope"})}}, window);
  ASSERT_FALSE(unknown.is_ok());
  EXPECT_EQ(unknown.error(), "Nettoyeur inconnu : nope");

  // The cache category: the definitions of that category, then the other caches.
  const Answer category =
      run_command(row("clean_category_cmd"), Json{{"category", "cache"}}, window);
  ASSERT_TRUE(category.is_ok()) << category.error();
  EXPECT_EQ(category.value()["operation"], "clean_app_cache");
  EXPECT_EQ(category.value()["files_deleted"], 2);
  EXPECT_EQ(category.value()["space_freed"], 7);
  EXPECT_FALSE(fs::exists(h.path() / ".cache/thumbnails/normal/a.png"));
  EXPECT_FALSE(fs::exists(h.path() / ".cache/otherapp/blob"));
  EXPECT_TRUE(fs::exists(h.path() / ".config/chromium/Default/Bookmarks"));
}

}  // namespace
}  // namespace brivantor

namespace brivantor {
namespace {

// A schedule's cleaning takes the same names as the command line: categories, cleaners, rows.
TEST(CleanerCommands, SchedulesTakeTheCleanersNames) {
  Home home;
  testing::ScopedCleaners cleaners({"temporary_files.json"});
  const auto names = cleaning_names();
  for (const char* name : {"temp", "cache", "desktop", "desktop.thumbnails", "other_caches"}) {
    EXPECT_TRUE(
        schedule_request_problem({ScheduledWork::Clean, {name}, SchedulePeriod::Weekly}, names)
            .ok())
        << name;
  }
  const Status refused = schedule_request_problem(
      {ScheduledWork::Clean, {"desktop", "nope"}, SchedulePeriod::Daily}, names);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_details(), std::vector<std::string>{"nope"});
}

}  // namespace
}  // namespace brivantor
