#include "commands/quarantine/quarantine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "commands/quarantine/quarantine_move.h"
#include "commands/quarantine/quarantine_store.h"
#include "commands/quarantine/restore_rights.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::ScopedEnv;
using testing::TempFolder;

const std::string kEicar = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stat stat_of(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(lstat(file.c_str(), &info), 0) << file;
  return info;
}

void set_times(const fs::path& file, std::int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Whether any file below `folder` holds `needle`.
bool anything_holds(const fs::path& folder, const std::string& needle) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && content_of(entry.path()).find(needle) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A user with a data folder (where the quarantine lives) and a home holding the files.
class Quarantine : public ::testing::Test {
 protected:
  TempFolder data;
  TempFolder home;
  ScopedEnv data_home{"XDG_DATA_HOME", data.str()};
  fs::path store_folder() const { return data.path() / "Brivantor" / "quarantine"; }

  Json listing() {
    const Answer answer = list_quarantine();
    EXPECT_TRUE(answer.is_ok()) << answer.error();
    return answer.value();
  }
};

TEST_F(Quarantine, SetsAFileAsideInertAndRestoresItExactly) {
  const fs::path file = home.write("Downloads/eicar.com", kEicar);
  ASSERT_EQ(chmod(file.c_str(), 0754), 0);
  set_times(file, 1'600'000'000, 123'456'789);

  const Answer moved = quarantine_files({file.string()}, std::vector<std::string>{"Eicar-Sig"});
  ASSERT_TRUE(moved.is_ok()) << moved.error();
  EXPECT_EQ(moved.value()["failed"], Json::array());
  const Json row = moved.value()["quarantined"].at(0);
  EXPECT_EQ(row["original_path"], file.string());
  EXPECT_EQ(row["size"], kEicar.size());
  EXPECT_EQ(row["mode"], 0754);
  EXPECT_EQ(row["modified"], "2020-09-13T12:26:40.123456789Z");
  EXPECT_EQ(row["sha256"], "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f");
  EXPECT_EQ(row["reason"], "Eicar-Sig");
  EXPECT_EQ(row["error"], nullptr);

  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(anything_holds(data.path(), "EICAR"));
  EXPECT_EQ(stat_of(store_folder()).st_mode & 07777, 0700u);
  for (const auto& entry : fs::directory_iterator(store_folder())) {
    EXPECT_EQ(stat_of(entry.path()).st_mode & 07777, 0600u) << entry.path();
  }
  EXPECT_EQ(listing(), Json::array({row}));

  const Answer restored = restore_quarantined(row["id"], std::nullopt);
  ASSERT_TRUE(restored.is_ok()) << restored.error();
  EXPECT_EQ(restored.value()["path"], file.string());
  EXPECT_EQ(content_of(file), kEicar);
  const struct stat info = stat_of(file);
  EXPECT_EQ(info.st_mode & 07777, 0754u);
  EXPECT_EQ(info.st_mtim.tv_sec, 1'600'000'000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);
  EXPECT_EQ(listing(), Json::array());
  EXPECT_TRUE(fs::is_empty(store_folder()));
}

TEST_F(Quarantine, NamesWithSpacesQuotesAndInvalidUtf8RoundTrip) {
  for (const std::string name : {"with space.exe", "quote\"and'apostrophe", "bad\xff\xfe.bin",
                                 "new\nline", "\xc3\xa9t\xc3\xa9.doc"}) {
    const fs::path file = home.write(name, "content of " + name);
    const Answer moved = quarantine_files({file.string()}, std::nullopt);
    ASSERT_EQ(moved.value()["quarantined"].size(), 1u) << moved.value().dump();
    EXPECT_EQ(moved.value()["quarantined"][0]["reason"], nullptr);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(restore_quarantined(moved.value()["quarantined"][0]["id"], std::nullopt).is_ok());
    EXPECT_EQ(content_of(file), "content of " + name);
  }
}

TEST_F(Quarantine, RefusesWhatIsNotARegularFileReachedWithoutLinks) {
  const fs::path target = home.write("real/target.exe", "target");
  fs::create_symlink(target, home.path() / "link.exe");
  fs::create_directory_symlink(home.path() / "real", home.path() / "linked-folder");
  home.folder("folder");
  ASSERT_EQ(mkfifo((home.path() / "pipe").c_str(), 0600), 0);
  const fs::path held = home.write("held.exe", "held");
  const int held_open = open(held.c_str(), O_RDONLY);
  ASSERT_GE(held_open, 0);

  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {(home.path() / "link.exe").string(), "symbolic link refused"},
      {(home.path() / "linked-folder/target.exe").string(), "symbolic link in the path refused"},
      {(home.path() / "folder").string(), "Is a directory"},
      {(home.path() / "pipe").string(), "not a regular file"},
      {(home.path() / "missing").string(), "No such file or directory"},
      {held.string(), "the file is in use by another process"},
      {"relative/target.exe", "path not absolute"},
      {(home.path() / "folder/../real/target.exe").string(), "path holds \"..\""},
      {home.str() + std::string("/real/target.exe\0x", 18), "path holds a NUL character"},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.path);
  ConsoleCapture console;
  const Answer answer = quarantine_files(paths, std::nullopt);
  close(held_open);

  ASSERT_TRUE(answer.is_ok()) << answer.error();
  EXPECT_EQ(answer.value()["quarantined"], Json::array());
  const Json& failed = answer.value()["failed"];
  ASSERT_EQ(failed.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(failed[i]["error"], cases[i].error) << cases[i].path;
  }
  EXPECT_EQ(console.errors().size(), std::size(cases));
  EXPECT_EQ(content_of(target), "target");
  EXPECT_TRUE(fs::is_symlink(home.path() / "link.exe"));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_EQ(listing(), Json::array());
}

TEST_F(Quarantine, RefusesAFileAlreadyInTheQuarantine) {
  const fs::path file = home.write("a.exe", "a");
  const Json row = quarantine_files({file.string()}, std::nullopt).value()["quarantined"][0];
  const std::string data_file =
      (store_folder() / (row["id"].get<std::string>() + ".data")).string();
  EXPECT_EQ(quarantine_files({data_file}, std::nullopt).value()["failed"][0]["error"],
            "Fichier déjà en quarantaine");
  EXPECT_EQ(listing().size(), 1u);
}

TEST_F(Quarantine, RestoreNeverReplacesAnExistingFile) {
  const fs::path file = home.write("tool.exe", "quarantined bytes");
  const std::string id = quarantine_files({file.string()}, std::nullopt)
                             .value()["quarantined"][0]["id"]
                             .get<std::string>();
  home.write("tool.exe", "a newer file");
  const fs::path other = home.write("other.exe", "another file");

  for (const auto& [target, taken] : {std::pair{std::optional<std::string>{}, file},
                                      std::pair{std::optional(other.string()), other}}) {
    const Answer answer = restore_quarantined(id, target);
    ASSERT_FALSE(answer.is_ok());
    EXPECT_EQ(answer.error(), "Un fichier existe déjà: " + taken.string());
  }
  EXPECT_EQ(content_of(file), "a newer file");
  EXPECT_EQ(content_of(other), "another file");
  EXPECT_EQ(listing().size(), 1u);

  const fs::path elsewhere = home.path() / "restored.exe";
  ASSERT_TRUE(restore_quarantined(id, elsewhere.string()).is_ok());
  EXPECT_EQ(content_of(elsewhere), "quarantined bytes");
  EXPECT_EQ(restore_quarantined(id, std::nullopt).error(),
            "Entrée de quarantaine introuvable: " + id);
}

TEST_F(Quarantine, MovesAndRestoresAcrossFileSystems) {
  if (!fs::is_directory("/dev/shm") || stat_of("/dev/shm").st_dev == stat_of(home.path()).st_dev) {
    GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  }
  std::string pattern = "/dev/shm/brivantor-quarantine-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path other_data = pattern;
  ScopedEnv elsewhere("XDG_DATA_HOME", other_data.string());
  const fs::path file = home.write("setup.exe", kEicar);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  set_times(file, 1'500'000'000, 0);

  const Answer moved = quarantine_files({file.string()}, std::nullopt);
  const std::string id = moved.value()["quarantined"][0]["id"];
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(anything_holds(other_data, "EICAR"));
  ASSERT_TRUE(restore_quarantined(id, std::nullopt).is_ok());
  EXPECT_EQ(content_of(file), kEicar);
  EXPECT_EQ(stat_of(file).st_mode & 07777, 0640u);
  EXPECT_EQ(stat_of(file).st_mtim.tv_sec, 1'500'000'000);
  fs::remove_all(other_data);
}

// Where the original lives decides whether it is renamed in or copied across.
struct CrashCase {
  const char* name;
  MoveStep step;
  bool across_file_systems;
};

// Keeps the test names that the test runner lists free of raw bytes.
void PrintTo(const CrashCase& crash, std::ostream* out) { *out << crash.name; }

class QuarantineCrash : public Quarantine, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(QuarantineCrash, LeavesTheFileInPlaceOrCompleteInTheQuarantine) {
  const CrashCase& crash = GetParam();
  std::optional<TempFolder> shm_home;
  fs::path folder = home.path();
  if (crash.across_file_systems) {
    if (!fs::is_directory("/dev/shm") ||
        stat_of("/dev/shm").st_dev == stat_of(data.path()).st_dev) {
      GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    }
    ScopedEnv tmp("TMPDIR", "/dev/shm");
    shm_home.emplace();
    folder = shm_home->path();
  }
  const fs::path file = folder / "eicar.com";
  std::ofstream(file, std::ios::binary) << kEicar;

  bool stopped = false;
  {
    auto store = QuarantineStore::open_default();
    ASSERT_TRUE(store) << store.error();
    const auto moved = quarantine_file(*store, file.string(), "Eicar", platform::OpenFiles{},
                                       [&](MoveStep step) { return stopped = step == crash.step; });
    ASSERT_TRUE(stopped) << "never reached the step";
    ASSERT_FALSE(moved);
  }

  const Json rows = listing();  // opening the store again finishes or undoes the move
  const bool in_place = fs::exists(file) && content_of(file) == kEicar;
  ASSERT_LE(rows.size(), 1u);
  const bool in_quarantine = rows.size() == 1 && rows[0]["error"].is_null();
  ASSERT_TRUE(in_place || in_quarantine);
  EXPECT_FALSE(anything_holds(data.path(), "EICAR"));
  if (in_quarantine) {
    EXPECT_EQ(rows[0]["sha256"],
              "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f");
    const fs::path back = home.path() / "restored.com";
    ASSERT_TRUE(restore_quarantined(rows[0]["id"], back.string()).is_ok());
    EXPECT_EQ(content_of(back), kEicar);
  }
  EXPECT_TRUE(fs::is_empty(store_folder()));
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, QuarantineCrash,
    ::testing::Values(CrashCase{"RecordWritten", MoveStep::RecordWritten, false},
                      CrashCase{"RenamedIn", MoveStep::RenamedIn, false},
                      CrashCase{"InertWritten", MoveStep::InertWritten, false},
                      CrashCase{"RecordCompleted", MoveStep::RecordCompleted, false},
                      CrashCase{"OriginalRemoved", MoveStep::OriginalRemoved, false},
                      CrashCase{"AcrossRecordWritten", MoveStep::RecordWritten, true},
                      CrashCase{"AcrossInertWritten", MoveStep::InertWritten, true},
                      CrashCase{"AcrossRecordCompleted", MoveStep::RecordCompleted, true},
                      CrashCase{"AcrossOriginalRemoved", MoveStep::OriginalRemoved, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Quarantine, ADamagedRecordIsListedWithItsErrorAndCanBeDeleted) {
  const fs::path good = home.write("good.exe", "good");
  const fs::path bad = home.write("bad.exe", "bad");
  const Json rows =
      quarantine_files({good.string(), bad.string()}, std::nullopt).value()["quarantined"];
  const std::string bad_id = rows[1]["id"];
  std::ofstream(store_folder() / (bad_id + ".json"), std::ios::trunc) << "{\"size\": [[[";
  ConsoleCapture console;

  const Json listed = listing();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], rows[0]["id"]);
  EXPECT_EQ(listed[1]["id"], bad_id);
  EXPECT_EQ(listed[1]["error"], "Enregistrement de quarantaine illisible");
  EXPECT_EQ(listed[1]["original_path"], nullptr);
  EXPECT_EQ(restore_quarantined(bad_id, std::nullopt).error(),
            "Enregistrement de quarantaine illisible");

  const Answer deleted = delete_quarantined({bad_id, "../../etc/passwd", rows[0]["id"]});
  ASSERT_TRUE(deleted.is_ok());
  EXPECT_EQ(deleted.value()["deleted"], Json::array({bad_id, rows[0]["id"]}));
  EXPECT_EQ(
      deleted.value()["failed"],
      Json::parse(
          R"([{"id":"../../etc/passwd","error":"Entrée de quarantaine introuvable: ../../etc/passwd",)"
          R"("error_code":"failed"}])"));
  EXPECT_EQ(listing(), Json::array());
  EXPECT_TRUE(fs::is_empty(store_folder()));
}

TEST_F(Quarantine, ListsNewestFirst) {
  std::vector<std::string> ids;
  for (const char* name : {"first", "second", "third"}) {
    const fs::path file = home.write(name, name);
    ids.push_back(quarantine_files({file.string()}, std::nullopt).value()["quarantined"][0]["id"]);
  }
  const Json rows = listing();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["id"], ids[2]);
  EXPECT_EQ(rows[1]["id"], ids[1]);
  EXPECT_EQ(rows[2]["id"], ids[0]);
}

TEST_F(Quarantine, MakesAnExistingQuarantineFolderOwnerOnly) {
  fs::create_directories(store_folder());
  fs::permissions(store_folder(), fs::perms::all);
  EXPECT_TRUE(list_quarantine().is_ok());
  EXPECT_EQ(stat_of(store_folder()).st_mode & 07777, 0700u);
}

// Who gets the file back and with which bits: the set-id bits only ever go back to the one who
// restores their own file, so root restoring another user's setuid program never makes it root's.
TEST(RestoreRights, SetIdBitsComeBackOnlyToTheirOwner) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> owner;  // recorded
    std::uint32_t recorded_mode;
    std::uint32_t restorer;
    std::uint32_t mode;
    std::optional<std::uint32_t> chown_to;
    bool sets_group;
  };
  const Case cases[] = {
      {"root, another user's setuid program", 1000, 04755, 0, 0755, 1000, true},
      {"root, another user's setgid program", 1000, 02755, 0, 0755, 1000, true},
      {"root, its own setuid program", 0, 04755, 0, 04755, 0, true},
      {"a user, their own setuid program", 1000, 06755, 1000, 06755, std::nullopt, true},
      {"a user, someone else's setuid program", 1001, 04755, 1000, 0755, std::nullopt, false},
      {"a record from before owners were kept", std::nullopt, 04755, 0, 0755, std::nullopt, false},
      {"root, another user's plain file", 1000, 0640, 0, 0640, 1000, true},
      {"the sticky bit is no set-id bit", 1000, 01755, 0, 01755, 1000, true},
  };
  for (const auto& c : cases) {
    QuarantineRecord record;
    record.owner = c.owner;
    if (c.owner) record.group = *c.owner + 5;
    record.mode = c.recorded_mode;
    const RestoreRights rights = restore_rights(record, c.restorer);
    EXPECT_EQ(rights.mode, c.mode) << c.name;
    EXPECT_EQ(rights.owner, c.chown_to) << c.name;
    EXPECT_EQ(rights.group.has_value(), c.sets_group) << c.name;
    if (c.sets_group) {
      EXPECT_EQ(rights.group, record.group) << c.name;
    }
  }
  EXPECT_EQ(mode_after_failed_chown(06755, true), 0755u);
  EXPECT_EQ(mode_after_failed_chown(06755, false), 04755u);
}

TEST_F(Quarantine, RootGivesAnotherUsersFileBackToThemWithoutItsSetuidBit) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own another user's file";
  const fs::path file = home.write("tool", kEicar);
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(file.c_str(), 04755), 0);
  const Answer moved = quarantine_files({file.string()}, std::nullopt);
  ASSERT_EQ(moved.value()["quarantined"].size(), 1u) << moved.value().dump();
  const Answer restored = restore_quarantined(moved.value()["quarantined"][0]["id"], std::nullopt);
  ASSERT_TRUE(restored.is_ok()) << restored.error();
  const struct stat info = stat_of(file);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(content_of(file), kEicar);
}

// Another user's pair of files, planted while the folder was open to all: listed as refused,
// never restored, and the user can still delete it.
TEST_F(Quarantine, RefusesEntriesThatAreNotTheUsersOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  const fs::path file = home.write("evil-bin", "planted");
  ASSERT_EQ(chmod(file.c_str(), 04755), 0);
  const std::string id =
      quarantine_files({file.string()}, std::nullopt).value()["quarantined"][0]["id"];
  for (const char* suffix : {".json", ".data"}) {
    ASSERT_EQ(chown((store_folder() / (id + suffix)).c_str(), 65534, 65534), 0);
  }
  ConsoleCapture console;
  const Json rows = listing();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["original_path"], nullptr);
  EXPECT_EQ(rows[0]["error"], foreign_entry_error(id));
  const Answer restored = restore_quarantined(id, std::nullopt);
  EXPECT_EQ(restored.error(), foreign_entry_error(id));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(delete_quarantined({id}).value()["deleted"], Json::array({id}));
  EXPECT_TRUE(fs::is_empty(store_folder()));
}

// Naming one entry's part as the target of another's restore would overwrite or delete it.
TEST_F(Quarantine, NeverRestoresIntoTheQuarantineFolder) {
  const fs::path a = home.write("a.com", "first");
  const fs::path b = home.write("b.com", "second");
  const Json rows = quarantine_files({a.string(), b.string()}, std::nullopt).value()["quarantined"];
  const std::string first = rows[0]["id"];
  const std::string second = rows[1]["id"];
  for (const char* suffix : {".moving", ".partial", ".data", "-new"}) {
    const fs::path target = store_folder() / (second + suffix);
    const Answer restored = restore_quarantined(first, target.string());
    EXPECT_FALSE(restored.is_ok()) << suffix;
  }
  EXPECT_EQ(listing().size(), 2u);
  ASSERT_TRUE(restore_quarantined(second, std::nullopt).is_ok());
  EXPECT_EQ(content_of(b), "second");
  ASSERT_TRUE(restore_quarantined(first, std::nullopt).is_ok());
  EXPECT_EQ(content_of(a), "first");
}

// A writer that appends between the copy and the removal of the original (never "in use" when
// checked) must not lose what it wrote: the move is given up and the file stays whole.
class QuarantineGrowth : public Quarantine, public ::testing::WithParamInterface<bool> {};

TEST_P(QuarantineGrowth, LeavesAFileThatGrewDuringTheMoveInPlace) {
  const bool across = GetParam();
  std::optional<TempFolder> shm_home;
  fs::path folder = home.path();
  if (across) {
    if (!fs::is_directory("/dev/shm") ||
        stat_of("/dev/shm").st_dev == stat_of(data.path()).st_dev) {
      GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    }
    ScopedEnv tmp("TMPDIR", "/dev/shm");
    shm_home.emplace();
    folder = shm_home->path();
  }
  const fs::path file = folder / "growing.log";
  std::ofstream(file, std::ios::binary) << kEicar;
  auto store = QuarantineStore::open_default();
  ASSERT_TRUE(store) << store.error();
  const auto moved = quarantine_file(
      *store, file.string(), std::nullopt, platform::OpenFiles{}, [&](MoveStep step) {
        if (step != MoveStep::InertWritten) return false;
        // Where the original now is: in place, or renamed in.
        fs::path now = file;
        for (const auto& entry : fs::directory_iterator(store_folder())) {
          if (entry.path().extension() == ".moving") now = entry;
        }
        std::ofstream(now, std::ios::binary | std::ios::app) << "tail";
        return false;
      });
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "the file changed while it was being moved");
  EXPECT_EQ(content_of(file), kEicar + "tail");
  EXPECT_TRUE(store->listing().empty());
  EXPECT_TRUE(fs::is_empty(store_folder()));
}

INSTANTIATE_TEST_SUITE_P(BothWays, QuarantineGrowth, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "Across" : "SameFileSystem");
                         });

// A restore killed while writing: the name of its temporary file is in the record, so the next
// opening removes the plain content and the entry stays whole.
TEST_F(Quarantine, RemovesWhatAKilledRestoreLeftBehind) {
  const fs::path file = home.write("eicar.com", kEicar);
  const std::string id =
      quarantine_files({file.string()}, std::nullopt).value()["quarantined"][0]["id"];
  const fs::path leftover = home.path() / ".brivantor-restore-0b1f0a56-4f55-4bfb-9c51-1f0c5d1b2a33";
  const fs::path stranger = home.path() / "not-ours.txt";
  std::ofstream(leftover, std::ios::binary) << kEicar.substr(0, 20);
  std::ofstream(stranger) << "keep";
  for (const fs::path& noted : {leftover, stranger}) {
    {
      auto store = QuarantineStore::open_default();
      ASSERT_TRUE(store) << store.error();
      auto record = store->read_record(id);
      ASSERT_TRUE(record) << record.error();
      record->restoring = noted.string();
      ASSERT_TRUE(store->write_record(*record));
    }
    const Json rows = listing();  // opens the store again
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["error"], nullptr);
  }
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(content_of(stranger), "keep");  // only a restore's own name is ever removed
  ASSERT_TRUE(restore_quarantined(id, std::nullopt).is_ok());
  EXPECT_EQ(content_of(file), kEicar);
}

TEST_F(Quarantine, RefusesContentWhoseSizeDiffersFromTheRecord) {
  const fs::path file = home.write("eicar.com", kEicar);
  const std::string id =
      quarantine_files({file.string()}, std::nullopt).value()["quarantined"][0]["id"];
  {
    auto store = QuarantineStore::open_default();
    auto record = store->read_record(id);
    ASSERT_TRUE(record);
    record->size += 1;
    ASSERT_TRUE(store->write_record(*record));
  }
  const Answer restored = restore_quarantined(id, std::nullopt);
  EXPECT_EQ(restored.error(), "Le contenu en quarantaine ne correspond plus à son empreinte");
  EXPECT_FALSE(fs::exists(file));
  for (const auto& entry : fs::directory_iterator(home.path())) {
    ADD_FAILURE() << "left behind: " << entry.path();
  }
}

TEST_F(Quarantine, RecoveryLeavesNoPartialBesideAMovingLink) {
  const fs::path file = home.write("x.exe", "x");
  const std::string id =
      quarantine_files({file.string()}, std::nullopt).value()["quarantined"][0]["id"];
  fs::remove(store_folder() / (id + ".data"));
  fs::create_symlink(home.path() / "x.exe", store_folder() / (id + ".moving"));
  listing();
  EXPECT_FALSE(fs::exists(store_folder() / (id + ".partial")));
}

TEST_F(Quarantine, ReasonsMustMatchThePaths) {
  const fs::path file = home.write("a.exe", "a");
  const Answer answer = quarantine_files({file.string()}, std::vector<std::string>{"x", "y"});
  EXPECT_EQ(answer.error(), "reasons doit compter autant d'éléments que paths");
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace brivantor
