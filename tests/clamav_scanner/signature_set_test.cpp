#include "commands/clamav_scanner/signature_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "commands/clamav_scanner/clamav_database.h"
#include "commands/clamav_scanner/clamav_engine.h"
#include "commands/clamav_scanner/clamav_scanner.h"
#include "commands/clamav_scanner/clamav_updater.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::PermissionsEnforced;
using testing::SignatureFixture;
using testing::TempFolder;

constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kNow = 1'796'889'600;  // 2026-12-10T08:00:00Z

std::string header(std::uint32_t version, std::int64_t built_at) {
  std::string head =
      "ClamAV-VDB:10 Dec 2026 08-00 +0000:" + std::to_string(version) +
      ":2087453:90:0123456789abcdef0123456789abcdef:SIG:builder:" + std::to_string(built_at);
  head.resize(kDatabaseHeaderSize, ' ');
  return head;
}

// An official database as the engine's updater writes it: the header, then the archive (here a
// stand-in the engine could not load).
void official(const TempFolder& folder, const std::string& relative, std::uint32_t version,
              std::int64_t built_at) {
  folder.write(relative, header(version, built_at) + "archive");
}

// A complete set: main and daily, with the daily database at `daily_version`.
void complete_set(const TempFolder& folder, const std::string& under, std::uint32_t daily_version,
                  std::int64_t built_at = kNow - kDay) {
  official(folder, under + "/main.cvd", 62, kNow - 400 * kDay);
  official(folder, under + "/daily.cld", daily_version, built_at);
  official(folder, under + "/bytecode.cvd", 335, kNow - 90 * kDay);
}

TEST(DatabaseHeader, ReadsVersionAndBuildTime) {
  const auto read = parse_database_header(header(27500, kNow));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->version, 27500u);
  EXPECT_EQ(read->built_at, kNow);

  std::string with_line_feed = header(7, 100);
  with_line_feed.back() = '\n';
  EXPECT_TRUE(parse_database_header(with_line_feed));
}

TEST(DatabaseHeader, RefusesWhatIsNotAHeader) {
  const auto padded = [](std::string text) {
    text.resize(kDatabaseHeaderSize, ' ');
    return text;
  };
  const std::string cases[] = {
      header(1, 2).substr(0, 100),                                       // cut short
      padded("ClamAV-VDB:date:12:1:90:md5:sig:builder"),                 // a field missing
      padded("ClamAV-XYZ:date:12:1:90:md5:sig:builder:1796889600"),      // another magic
      padded("ClamAV-VDB:date:twelve:1:90:md5:sig:builder:1796889600"),  // not a number
      padded("ClamAV-VDB:date:99999999999:1:90:md5:sig:builder:1"),      // past 32 bits
      padded("ClamAV-VDB:date:12:1:90:md5:sig:builder:-5"),              // before the epoch
      padded("ClamAV-VDB:date:12:1:90:md5:sig:builder:17x"),
      std::string(kDatabaseHeaderSize, ' '),
      std::string(kDatabaseHeaderSize, '\0'),
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_database_header(text)) << text;
}

TEST(SignatureSetReading, CompletePartialTestOnlyAndUnreadableFolders) {
  TempFolder place;
  complete_set(place, "complete", 27500);
  official(place, "partial/daily.cvd", 27501, kNow);  // no main database
  place.write("test/brivantor-test.ndb", "Test.Sig:0:*:41424344\n");
  place.write("test/readme.txt", "not a signature file");
  place.folder("empty");
  official(place, "damaged/main.cvd", 62, kNow);
  place.write("damaged/daily.cvd", "ClamAV-VDB:cut");

  const SignatureSet complete = read_signature_set((place.path() / "complete").string());
  EXPECT_TRUE(complete.listable);
  EXPECT_TRUE(complete.complete());
  EXPECT_FALSE(complete.test_only());
  EXPECT_EQ(complete.daily->version, 27500u);
  EXPECT_EQ(complete.signature_files, 3u);

  const SignatureSet partial = read_signature_set((place.path() / "partial").string());
  EXPECT_FALSE(partial.complete());
  EXPECT_FALSE(partial.test_only());

  const SignatureSet test = read_signature_set((place.path() / "test").string());
  EXPECT_TRUE(test.test_only());
  EXPECT_EQ(test.signature_files, 1u);
  EXPECT_FALSE(test.daily);

  EXPECT_FALSE(read_signature_set((place.path() / "empty").string()).test_only());
  EXPECT_FALSE(read_signature_set((place.path() / "damaged").string()).complete());
  const SignatureSet missing = read_signature_set((place.path() / "missing").string());
  EXPECT_FALSE(missing.listable);
  EXPECT_FALSE(missing.complete());

  PermissionsEnforced as_a_user;
  fs::permissions(place.path() / "complete", fs::perms::none);
  const SignatureSet unreadable = read_signature_set((place.path() / "complete").string());
  fs::permissions(place.path() / "complete", fs::perms::owner_all);
  EXPECT_FALSE(unreadable.listable);
  EXPECT_FALSE(unreadable.complete());
}

TEST(SignatureSetReading, TheNewerOfTheSignedAndTheUpdatedDailyDatabaseCounts) {
  TempFolder place;
  official(place, "main.cvd", 62, kNow);
  official(place, "daily.cvd", 27000, kNow - 30 * kDay);
  official(place, "daily.cld", 27400, kNow - kDay);
  EXPECT_EQ(read_signature_set(place.str()).daily->version, 27400u);
  official(place, "daily.cvd", 27450, kNow);
  EXPECT_EQ(read_signature_set(place.str()).daily->version, 27450u);
}

TEST(SignatureSetReading, ALinkOrAFifoNamedLikeADatabaseIsNotRead) {
  TempFolder place, elsewhere;
  official(elsewhere, "daily.cvd", 27500, kNow);
  official(place, "main.cvd", 62, kNow);
  fs::create_symlink(elsewhere.path() / "daily.cvd", place.path() / "daily.cvd");
  ASSERT_EQ(::mkfifo((place.path() / "daily.cld").c_str(), 0600), 0);
  EXPECT_FALSE(read_signature_set(place.str()).daily);
}

SignatureSet with_daily(std::optional<std::uint32_t> version, bool main = true) {
  SignatureSet set;
  set.listable = true;
  if (main) set.main = DatabaseHeader{62, 0};
  if (version) set.daily = DatabaseHeader{*version, 0};
  set.signature_files = 3;
  return set;
}

TEST(SignatureChoice, TheSystemSetWhenCompleteAndAtLeastAsNew) {
  struct Case {
    const char* what;
    SignatureSet system;
    SignatureSet user;
    SignatureOrigin chosen;
  };
  const Case cases[] = {
      {"newer system set", with_daily(27500), with_daily(27400), SignatureOrigin::System},
      {"same version", with_daily(27500), with_daily(27500), SignatureOrigin::System},
      {"user's copy only the test set", with_daily(27000), with_daily(std::nullopt, false),
       SignatureOrigin::System},
      {"older system set", with_daily(27399), with_daily(27400), SignatureOrigin::User},
      {"system set without main", with_daily(27500, false), with_daily(27400),
       SignatureOrigin::User},
      {"system set without daily", with_daily(std::nullopt), with_daily(std::nullopt, false),
       SignatureOrigin::User},
      {"no system set at all", SignatureSet{}, SignatureSet{}, SignatureOrigin::User},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_signature_origin(c.system, c.user), c.chosen) << c.what;
  }
}

TEST(SignatureAge, WholeDaysAndTheStaleWarningPastSevenDays) {
  SignatureChoice choice{SignatureOrigin::System, with_daily(27500)};
  choice.set.folder = "/var/lib/clamav";
  choice.set.daily->built_at = kNow - 7 * kDay - 3600;
  Json json = signature_set_json(choice, kNow);
  EXPECT_EQ(json_text(json), R"({"folder":"/var/lib/clamav","origin":"system","version":27500,)"
                             R"("built_at":"2026-12-03T07:00:00Z","age_days":7,"stale":false,)"
                             R"("test_only":false,"complete":true,"refused":[]})");
  choice.set.daily->built_at = kNow - 8 * kDay;
  EXPECT_EQ(signature_set_json(choice, kNow)["stale"], true);
  choice.set.daily->built_at = kNow + kDay;  // a clock behind the mirror's
  EXPECT_EQ(signature_age_days(choice.set, kNow), 0);

  const SignatureChoice test{SignatureOrigin::User, with_daily(std::nullopt, false)};
  json = signature_set_json(test, kNow);
  EXPECT_EQ(json["origin"], "user");
  EXPECT_EQ(json["test_only"], true);
  EXPECT_TRUE(json["age_days"].is_null());
  EXPECT_EQ(json["stale"], false);
}

// The engine's loads with a "system" folder and a user's folder side by side.
class SignatureFolders : public ::testing::Test {
 protected:
  DatabaseLocations where() const {
    return {(local.path() / "database").string(), packaged.database_folder(),
            (system.path() / "clamav").string()};
  }
  bool user_folder_exists() const { return fs::exists(local.path() / "database"); }

  SignatureFixture packaged;
  TempFolder local, system;
  EngineState state;
};

TEST_F(SignatureFolders, ASystemSetThatDoesNotLoadGivesWayWhateverItsHeadersClaim) {
  // Headers the engine's updater would write over bodies it cannot load: a plausible version,
  // and the largest one a header can hold, which would win over every other set for ever.
  for (const std::uint32_t claimed : {27500u, 4'294'967'295u}) {
    SCOPED_TRACE(claimed);
    TempFolder place;
    const DatabaseLocations at{(place.path() / "database").string(), packaged.database_folder(),
                               (place.path() / "system").string()};
    complete_set(place, "system", claimed);
    EngineState loaded;

    const auto count = initialize_engine(loaded, at);

    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 2u);
    ASSERT_TRUE(loaded.in_use);
    EXPECT_EQ(loaded.in_use->origin, SignatureOrigin::User);
    EXPECT_EQ(loaded.in_use->set.folder, at.database_folder);
    ASSERT_EQ(loaded.in_use->refused.size(), 1u);
    EXPECT_EQ(loaded.in_use->refused[0].origin, SignatureOrigin::System);
    EXPECT_EQ(loaded.in_use->refused[0].error.rfind("Échec chargement signatures: ", 0), 0u);
    const Json in_use = get_signature_set(loaded, at).value();
    EXPECT_EQ(in_use["origin"], "user");
    ASSERT_EQ(in_use["refused"].size(), 1u);
    EXPECT_EQ(in_use["refused"][0]["origin"], "system");
    EXPECT_EQ(in_use["refused"][0]["folder"], at.system_folder);
  }
}

TEST_F(SignatureFolders, WhenNeitherTheSystemNorTheUsersSetLoadsThePackagedOneIsUsedInPlace) {
  complete_set(system, "clamav", 27500);
  local.write("database/broken.ndb", "this is not a signature line\n");

  const auto count = initialize_engine(state, where());

  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 2u);
  EXPECT_EQ(state.in_use->origin, SignatureOrigin::Packaged);
  EXPECT_EQ(state.in_use->set.folder, packaged.database_folder());
  ASSERT_EQ(state.in_use->refused.size(), 2u);
  EXPECT_EQ(state.in_use->refused[0].origin, SignatureOrigin::System);
  EXPECT_EQ(state.in_use->refused[1].origin, SignatureOrigin::User);
  EXPECT_EQ(signature_set_json(*state.in_use, kNow)["origin"], "packaged");
}

TEST_F(SignatureFolders, NoSetLoadsTheUsersOwnFailureIsTheAnswer) {
  complete_set(system, "clamav", 27500);
  local.write("database/broken.ndb", "this is not a signature line\n");
  DatabaseLocations nothing_packaged = where();
  nothing_packaged.packaged_folder = (local.path() / "no-package").string();

  const auto count = initialize_engine(state, nothing_packaged);

  ASSERT_FALSE(count);
  EXPECT_EQ(count.error_code(), ErrorCode::SignaturesFailed);
  EXPECT_FALSE(state.usable());
  EXPECT_FALSE(state.in_use);
}

// Only the folder's regular files reach the engine: a FIFO named like a database would hold the
// load for ever, and a link would load a file from anywhere.
TEST_F(SignatureFolders, OnlyRegularFilesOfTheFolderAreLoaded) {
  TempFolder elsewhere;
  elsewhere.write("extra.hdb", testing::hash_signature_line("linked\n", "Linked.Sig"));
  fs::create_directories(local.path() / "database");
  for (const auto& entry : fs::directory_iterator(packaged.database_folder())) {
    fs::copy_file(entry.path(), local.path() / "database" / entry.path().filename());
  }
  fs::create_symlink(elsewhere.path() / "extra.hdb", local.path() / "database/extra.hdb");
  const auto fifo = local.path() / "database/daily.cld";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Should the FIFO be opened after all, a writer lets the load end (and the test fail) in a
  // few seconds instead of never.
  std::atomic<bool> loaded{false};
  std::thread rescue([&] {
    for (int i = 0; i < 100 && !loaded; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (loaded) return;
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  });

  const auto started = std::chrono::steady_clock::now();
  const auto count = initialize_engine(state, where());
  loaded = true;
  rescue.join();

  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 2u);
  EXPECT_EQ(state.in_use->origin, SignatureOrigin::User);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(local.path() / "database/extra.hdb"));
}

TEST_F(SignatureFolders, APartialOrUnreadableSystemSetLeavesTheUserSetInUse) {
  official(system, "clamav/daily.cvd", 27500, kNow);  // main is missing

  ASSERT_EQ(*initialize_engine(state, where()), 2u);
  EXPECT_TRUE(user_folder_exists());
  ASSERT_TRUE(state.in_use);
  EXPECT_EQ(state.in_use->origin, SignatureOrigin::User);
  const Json in_use = get_signature_set(state, where()).value();
  EXPECT_EQ(in_use["folder"], (local.path() / "database").string());
  EXPECT_EQ(in_use["test_only"], true);
  EXPECT_EQ(in_use["loaded"], true);

  complete_set(system, "clamav", 27500);
  PermissionsEnforced as_a_user;
  fs::permissions(system.path() / "clamav", fs::perms::none);
  const SignatureChoice unreadable = choose_signature_folder(where());
  fs::permissions(system.path() / "clamav", fs::perms::owner_all);
  EXPECT_EQ(unreadable.origin, SignatureOrigin::User);
}

TEST_F(SignatureFolders, AnOlderSystemSetLosesToTheUsersNewerCopy) {
  complete_set(system, "clamav", 27400);
  complete_set(local, "database", 27401);
  const SignatureChoice choice = choose_signature_folder(where());
  EXPECT_EQ(choice.origin, SignatureOrigin::User);
  EXPECT_EQ(choice.set.daily->version, 27401u);
  complete_set(system, "clamav", 27401);
  EXPECT_EQ(choose_signature_folder(where()).origin, SignatureOrigin::System);
}

class SignatureUpdates : public SignatureFolders {
 protected:
  void SetUp() override {
    fs::permissions(program.write("freshclam", "#!/bin/sh\ntouch '" + marker().string() + "'\n"),
                    fs::perms::owner_all);
  }
  fs::path marker() const { return program.path() / "ran"; }
  // As if the engine had loaded the system's set (its stand-ins cannot be loaded).
  void system_set_in_use() {
    complete_set(system, "clamav", 27500);
    testing::load_for_test(state, packaged.database_folder());
    state.in_use = choose_signature_folder(where());
  }
  TempFolder program;
};

TEST_F(SignatureUpdates, TheBackgroundUpdaterLeavesAWorkingSystemSetToItsOwnUpdater) {
  system_set_in_use();
  const UpdateSetup setup{where(), program.str(), ""};

  const auto report = run_update_job(state, setup);

  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->outcome, UpdateOutcome::SystemInUse);
  EXPECT_FALSE(report->reloaded);
  EXPECT_FALSE(fs::exists(marker()));
  EXPECT_FALSE(user_folder_exists());
  EXPECT_EQ(state.signatures_loaded, 2u);  // the same set: no reload

  // The system's updater brought a set that does not load: the user's is loaded instead, and
  // from then on the user's folder is the one updated.
  complete_set(system, "clamav", 27501);
  const auto reloaded = run_update_job(state, setup);
  ASSERT_TRUE(reloaded) << reloaded.error();
  EXPECT_TRUE(reloaded->reloaded);
  EXPECT_EQ(state.in_use->origin, SignatureOrigin::User);
  EXPECT_FALSE(fs::exists(marker()));

  const auto user_report = run_update_job(state, setup);
  ASSERT_TRUE(user_report) << user_report.error();
  EXPECT_EQ(user_report->outcome, UpdateOutcome::Updated);
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_TRUE(state.usable());
  EXPECT_EQ(state.in_use->origin, SignatureOrigin::User);
}

TEST_F(SignatureUpdates, APersonsUpdateWorksOnTheUsersSetWhicheverIsInUse) {
  system_set_in_use();
  UpdateSetup setup{where(), program.str(), ""};
  setup.update_user_set_always = true;

  const auto report = run_update_job(state, setup);

  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->outcome, UpdateOutcome::Updated);
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_TRUE(user_folder_exists());
  // Loaded afresh: the system's set claims to be newer but does not load.
  EXPECT_EQ(state.in_use->origin, SignatureOrigin::User);
  ASSERT_EQ(state.in_use->refused.size(), 1u);
}

}  // namespace
}  // namespace brivantor
