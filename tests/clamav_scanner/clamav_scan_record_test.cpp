#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "commands/clamav_scanner/clamav_scanner.h"
#include "commands/clamav_scanner/scan_record.h"
#include "platform/volume.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::eicar_text;
using testing::load_for_test;
using testing::RecordingEvents;
using testing::ScopedEnv;
using testing::SignatureFixture;
using testing::TempFolder;

platform::FileVersion version(std::uint64_t inode, std::int64_t changed_ns = 1000) {
  return {{7, inode}, 100, 500, changed_ns};
}

constexpr std::int64_t kLongAfter = 1'000'000'000'000;

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ScanRecordText, KeepsVerdictsOnlyForTheSameFileVersionAndSignatures) {
  ScanRecord first("signatures A");
  first.add_clean("/home/u/a.exe", version(1), kLongAfter);
  first.add_clean("/home/u/b.exe", version(2), kLongAfter);
  const std::string saved = first.serialize();

  const ScanRecord again = ScanRecord::parse(saved, "signatures A");
  EXPECT_EQ(again.loaded_entries(), 2u);
  EXPECT_TRUE(again.known_clean("/home/u/a.exe", version(1)));
  EXPECT_TRUE(again.known_clean("/home/u/b.exe", version(2)));
  EXPECT_FALSE(again.known_clean("/home/u/a.exe", version(1, 1001))) << "change time moved";
  EXPECT_FALSE(again.known_clean("/mnt/u/a.exe", version(1))) << "same inode, another path";
  EXPECT_FALSE(again.known_clean("/home/u/c.exe", version(3)));

  EXPECT_EQ(ScanRecord::parse(saved, "signatures B").loaded_entries(), 0u);
}

// What a record cannot see (a write through an already dirty shared mapping, a disk image changed
// while unmounted) is bounded in time: a verdict older than a week is read again.
TEST(ScanRecordText, VerdictsExpireAfterAWeek) {
  constexpr std::uint32_t kRecorded = 29'000'000;  // minutes since the epoch, in 2025
  ScanRecord first("signatures A", kRecordCapacity, kRecorded);
  first.add_clean("/home/u/a.exe", version(1), kLongAfter);
  const std::string saved = first.serialize();
  const std::pair<std::uint32_t, bool> cases[] = {
      {kRecorded, true},
      {kRecorded + kRecordLifetimeMinutes - 1, true},
      {kRecorded + kRecordLifetimeMinutes, false},
      {kRecorded - 1, false},  // the clock was set back: no longer trusted either
  };
  for (const auto& [now, known] : cases) {
    const ScanRecord later = ScanRecord::parse(saved, "signatures A", kRecordCapacity, now);
    EXPECT_EQ(later.known_clean("/home/u/a.exe", version(1)), known) << now;
    EXPECT_EQ(later.loaded_entries(), known ? 1u : 0u) << now;
  }
  // Meeting a file again does not make its verdict younger.
  const ScanRecord met = ScanRecord::parse(saved, "signatures A", kRecordCapacity, kRecorded + 60);
  ASSERT_TRUE(met.known_clean("/home/u/a.exe", version(1)));
  const ScanRecord week_on = ScanRecord::parse(met.serialize(), "signatures A", kRecordCapacity,
                                               kRecorded + kRecordLifetimeMinutes);
  EXPECT_FALSE(week_on.known_clean("/home/u/a.exe", version(1)));
}

TEST(ScanRecordText, FilesOnRemovableOrLoopDevicesAreNeverRecorded) {
  ScanRecord first("signatures A");
  std::vector<std::uint64_t> asked;
  first.set_volatile_device([&](const std::string&, std::uint64_t device) {
    asked.push_back(device);
    return device == 42;
  });
  platform::FileVersion on_stick = version(1);
  on_stick.identity.device = 42;
  first.add_clean("/media/stick/a.exe", on_stick, kLongAfter);
  first.add_clean("/media/stick/b.exe", on_stick, kLongAfter);
  first.add_clean("/home/u/a.exe", version(2), kLongAfter);
  const ScanRecord again = ScanRecord::parse(first.serialize(), "signatures A");
  EXPECT_EQ(again.loaded_entries(), 1u);
  EXPECT_FALSE(again.known_clean("/media/stick/a.exe", on_stick));
  EXPECT_TRUE(again.known_clean("/home/u/a.exe", version(2)));
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{42, 7}));  // once per device
}

TEST(RemovableDevices, LoopDevicesAreRemovableAndThisDiskIsNot) {
  EXPECT_TRUE(platform::on_removable_or_loop_device("/x", makedev(7, 3)));
  struct stat info {};
  ASSERT_EQ(stat(BRIVANTOR_TEST_SUPPORT, &info), 0);
  // The disk holding the sources is fixed here unless it is itself a disk image.
  const std::string disk = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                           std::to_string(minor(info.st_dev));
  if (major(info.st_dev) != 0 && fs::exists(disk + "/removable") &&
      read_bytes(disk + "/removable") == "0\n" && major(info.st_dev) != 7) {
    EXPECT_FALSE(platform::on_removable_or_loop_device(BRIVANTOR_TEST_SUPPORT, info.st_dev));
  }
  EXPECT_FALSE(platform::on_removable_or_loop_device("/x", makedev(0, 33)));  // tmpfs and such
}

TEST(ScanRecordText, DamagedRecordsAreDiscardedWhole) {
  ScanRecord record("signatures");
  for (std::uint64_t i = 0; i < 10; ++i) {
    record.add_clean("/f" + std::to_string(i), version(i), kLongAfter);
  }
  const std::string saved = record.serialize();
  std::string flipped = saved;
  flipped[saved.size() / 2] ^= 0x01;
  std::string extended = saved;
  extended.insert(saved.size() - 8, 56, '\0');

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", saved.substr(0, saved.size() - 9)},
      {"one bit flipped", flipped},
      {"entries added without a new checksum", extended},
      {"text", "BRIVREC1 hello"},
  };
  for (const auto& damaged : cases) {
    const ScanRecord parsed = ScanRecord::parse(damaged.bytes, "signatures");
    EXPECT_EQ(parsed.loaded_entries(), 0u) << damaged.what;
    EXPECT_FALSE(parsed.known_clean("/f1", version(1))) << damaged.what;
  }
}

TEST(ScanRecordText, VerdictsOnFilesChangedJustBeforeTheScanAreNotKept) {
  ScanRecord record("signatures");
  const std::int64_t opened_at = 50'000'000'000;
  record.add_clean("/settled", version(1, opened_at - kSettledNanoseconds - 1), opened_at);
  record.add_clean("/fresh", version(2, opened_at - 1'000), opened_at);
  const ScanRecord again = ScanRecord::parse(record.serialize(), "signatures");
  EXPECT_TRUE(again.known_clean("/settled", version(1, opened_at - kSettledNanoseconds - 1)));
  EXPECT_FALSE(again.known_clean("/fresh", version(2, opened_at - 1'000)));
}

TEST(ScanRecordText, PastCapacityTheFilesLeastRecentlyMetGo) {
  ScanRecord first("s", 3);
  for (std::uint64_t i = 1; i <= 3; ++i) first.add_clean("/f", version(i), kLongAfter);
  ScanRecord second = ScanRecord::parse(first.serialize(), "s", 3);
  ASSERT_TRUE(second.known_clean("/f", version(2)));  // met again: young once more
  second.add_clean("/f", version(4), kLongAfter);

  const ScanRecord third = ScanRecord::parse(second.serialize(), "s", 3);
  EXPECT_EQ(third.loaded_entries(), 3u);
  EXPECT_TRUE(third.known_clean("/f", version(2)));
  EXPECT_TRUE(third.known_clean("/f", version(4)));
  EXPECT_EQ(third.known_clean("/f", version(1)) + third.known_clean("/f", version(3)), 1);
}

// Scans through the record file. Verdicts are recorded only on files left alone for a while, so
// every test's files are written once for the whole suite and aged together.
class RecordedScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    aged_ = std::make_unique<TempFolder>();
    for (const char* folder : {"rescan", "changed", "signatures", "damaged", "planted"}) {
      aged_->write(std::string(folder) + "/clean-1.exe", std::string("first clean file\n"));
      aged_->write(std::string(folder) + "/clean-2.dll",
                   std::string("second clean file, longer\n"));
      aged_->write(std::string(folder) + "/eicar.com", eicar_text());
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(kSettledNanoseconds) +
                                std::chrono::milliseconds(200));
  }
  static void TearDownTestSuite() { aged_.reset(); }

  void SetUp() override { load_for_test(state, signatures.database_folder()); }

  std::vector<SelectedFile> selection(const std::string& folder) const {
    std::vector<SelectedFile> files;
    for (const char* name : {"clean-1.exe", "clean-2.dll", "eicar.com"}) {
      files.push_back({(aged_->path() / folder / name).string(), 0});
    }
    return files;
  }

  struct Outcome {
    std::uint64_t handed = 0;  // files the library read
    std::size_t infected = 0;
    std::size_t failed = 0;
  };

  Outcome scan(const std::string& folder) {
    const std::uint64_t before = files_handed_to_library();
    Outcome outcome;
    for (const auto& result :
         scan_selected_files(state, cancel, selection(folder), events, 2, record_file.string())
             .kept) {
      outcome.infected += result.is_infected;
      outcome.failed += result.error.has_value();
    }
    outcome.handed = files_handed_to_library() - before;
    return outcome;
  }

  fs::path file(const std::string& folder, const std::string& name) const {
    return aged_->path() / folder / name;
  }

  static std::unique_ptr<TempFolder> aged_;
  SignatureFixture signatures;
  EngineState state;
  CancelSource cancel;
  RecordingEvents events;
  TempFolder cache;
  // A cache home that does not exist yet, as for a new user.
  fs::path record_file = cache.path() / "new-cache-home" / "brivantor" / "clean-files.record";
};

std::unique_ptr<TempFolder> RecordedScan::aged_;

TEST_F(RecordedScan, RescanReadsOnlyTheInfectedFileAndReportsTheSame) {
  const Outcome first = scan("rescan");
  EXPECT_EQ(first.handed, 3u);
  EXPECT_EQ(first.infected, 1u);
  ASSERT_TRUE(fs::exists(record_file));
  EXPECT_EQ(fs::status(record_file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  const Outcome second = scan("rescan");
  EXPECT_EQ(second.handed, 1u) << "the infected file is never recorded";
  EXPECT_EQ(second.infected, 1u);
  EXPECT_EQ(second.failed, 0u);
  const auto all = events.events();
  EXPECT_EQ(all.back().payload["current_file"], "Scan terminé");
  EXPECT_EQ(all.back().payload["files_scanned"], 3) << "answered files count as scanned";
  EXPECT_EQ(all.back().payload["threats_found"], 1);
}

TEST_F(RecordedScan, FileRewrittenWithItsModificationTimePutBackIsReadAgain) {
  ASSERT_EQ(scan("changed").handed, 3u);
  const fs::path rewritten = file("changed", "clean-1.exe");
  const auto modified = fs::last_write_time(rewritten);
  write_bytes(rewritten, eicar_text().substr(0, 16) + "\n");  // same size as before
  fs::last_write_time(rewritten, modified);

  const Outcome second = scan("changed");
  EXPECT_EQ(second.handed, 2u);  // the rewritten file and the infected one
}

TEST_F(RecordedScan, NewSignatureFindsAFileRecordedClean) {
  ASSERT_EQ(scan("signatures").infected, 1u);
  std::ofstream(signatures.database / "added.hdb", std::ios::app)
      << testing::hash_signature_line(read_bytes(file("signatures", "clean-2.dll")), "Added");
  {
    auto lock = lock_for_writing(state);
    unload_engine(state);
  }
  load_for_test(state, signatures.database_folder());

  const Outcome second = scan("signatures");
  EXPECT_EQ(second.handed, 3u);
  EXPECT_EQ(second.infected, 2u);
}

TEST_F(RecordedScan, DamagedOrForeignRecordIsIgnoredAndReplaced) {
  ASSERT_EQ(scan("damaged").handed, 3u);
  std::string bytes = read_bytes(record_file);
  bytes[bytes.size() - 60] ^= 0x20;
  write_bytes(record_file, bytes);
  EXPECT_EQ(scan("damaged").handed, 3u);
  EXPECT_EQ(scan("damaged").handed, 1u) << "a whole record was written in its place";

  // A record others could have written is not trusted, however whole.
  fs::permissions(record_file, fs::perms::group_write, fs::perm_options::add);
  EXPECT_EQ(scan("damaged").handed, 3u);
  const fs::path elsewhere = cache.path() / "elsewhere.record";
  fs::rename(record_file, elsewhere);
  fs::permissions(elsewhere, fs::perms::group_write, fs::perm_options::remove);
  fs::create_symlink(elsewhere, record_file);
  EXPECT_EQ(scan("damaged").handed, 3u) << "a link in the record's place is not followed";
}

TEST_F(RecordedScan, WithoutARecordFileEveryFileIsRead) {
  cache.write("not-a-folder");
  record_file = cache.path() / "not-a-folder" / "clean-files.record";
  EXPECT_EQ(scan("planted").handed, 3u);
  EXPECT_EQ(scan("planted").handed, 3u);

  ScopedEnv off("BRIVANTOR_SCAN_CACHE", "off");
  EXPECT_FALSE(default_scan_record_file());
  ScopedEnv on("BRIVANTOR_SCAN_CACHE", "on");
  ScopedEnv home("XDG_CACHE_HOME", cache.str());
  EXPECT_EQ(default_scan_record_file(), cache.str() + "/brivantor/clean-files.record");
}

}  // namespace
}  // namespace brivantor
