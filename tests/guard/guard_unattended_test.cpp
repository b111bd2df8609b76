// What unattended runs do with a detection: the file moved is the one scanned, doubtful finds and
// packaged files stay where they are, and what is told says why.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <variant>

#include "cli/scan_report.h"
#include "cli/unattended_scan.h"
#include "commands/clamav_scanner/detection_kind.h"
#include "commands/guard/detection_action.h"
#include "commands/guard/notices.h"
#include "commands/guard/unattended_choice.h"
#include "commands/quarantine/quarantine.h"
#include "platform/installed_packages.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

platform::FileIdentity identity_of(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// A small file of an installed package, found in the package database itself.
struct PackagedFile {
  std::string path;
  std::string package;
};
std::optional<PackagedFile> packaged_file() {
  // dpkg's own copyright file: present wherever dpkg is, read by nobody at run time.
  const std::string path = "/usr/share/doc/dpkg/copyright";
  if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
  return PackagedFile{path, "dpkg"};
}

// A user whose quarantine, settings and downloads live in a folder of the test's own, with an
// engine loaded with the test signatures.
class Unattended : public ::testing::Test {
 protected:
  TempFolder data;
  TempFolder config;
  TempFolder downloads;
  ScopedEnv data_home{"XDG_DATA_HOME", data.str()};
  ScopedEnv config_home{"XDG_CONFIG_HOME", config.str()};
  testing::SignatureFixture signatures;
  EngineState engine;

  void SetUp() override { testing::load_for_test(engine, signatures.database_folder()); }

  // Scans `file` as the guard does: by a handle opened without following a link.
  ClamScanResult scan(const fs::path& file) {
    auto opened = platform::open_regular_entry(file.string());
    EXPECT_TRUE(std::holds_alternative<platform::OpenedFile>(opened)) << file;
    return scan_opened_file(engine, std::get<platform::OpenedFile>(opened), file.string());
  }

  std::size_t quarantined() const {
    const Answer listed = list_quarantine();
    return listed.is_ok() ? listed.value().size() : 0;
  }
};

TEST(UnattendedChoice, SetsAsideOnlyCertainDetectionsOfNoPackage) {
  struct Case {
    std::string threat;
    std::optional<std::string> package;
    UnattendedChoice expected;
  };
  const Case cases[] = {
      {"Win.Trojan.Agent-123", std::nullopt, UnattendedChoice::SetAside},
      {"Brivantor.Test.EICAR.UNOFFICIAL", std::nullopt, UnattendedChoice::SetAside},
      {"Heuristics.Encrypted.Zip", std::nullopt, UnattendedChoice::LeaveDoubtful},
      {"Heuristics.Broken.Executable", std::nullopt, UnattendedChoice::LeaveDoubtful},
      {"Heuristics.OLE2.ContainsMacros", std::nullopt, UnattendedChoice::LeaveDoubtful},
      {"Broken.Executable", std::nullopt, UnattendedChoice::LeaveDoubtful},
      {"Win.Trojan.Agent-123", "coreutils", UnattendedChoice::LeavePackaged},
      {"Heuristics.Encrypted.Zip", "libreoffice-core", UnattendedChoice::LeavePackaged},
      // A name that only mentions heuristics further on is a signature like any other.
      {"Win.Heuristics.Fake", std::nullopt, UnattendedChoice::SetAside},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unattended_choice(c.threat, c.package), c.expected) << c.threat;
  }
}

TEST(OwningPackages, MatchesTheVeryFileNeverItsName) {
  const auto packaged = packaged_file();
  if (!packaged) GTEST_SKIP() << "no dpkg database here";
  TempFolder elsewhere;
  // Same last name, another file: no package. A link to the packaged file is not the file.
  const fs::path copy = elsewhere.write("copyright", "not the packaged one");
  const fs::path link = elsewhere.path() / "link" / "copyright";
  fs::create_directories(link.parent_path());
  fs::create_symlink(packaged->path, link);
  const auto owners = platform::owning_packages({
      {packaged->path, identity_of(packaged->path)},
      {copy.string(), identity_of(copy)},
      {link.string(), identity_of(link)},
      {"/usr/share/doc/*/copyright", identity_of(copy)},
  });
  ASSERT_EQ(owners.size(), 4u);
  EXPECT_EQ(owners[0], packaged->package);
  EXPECT_EQ(owners[1], std::nullopt);
  EXPECT_EQ(owners[2], std::nullopt);
  EXPECT_EQ(owners[3], std::nullopt);
}

TEST_F(Unattended, PackagedFileIsToldAsLikelyFalseAlarmAndNeverMoved) {
  const auto packaged = packaged_file();
  if (!packaged) GTEST_SKIP() << "no dpkg database here";
  const platform::FileIdentity before = identity_of(packaged->path);
  auto opened = platform::open_regular_entry(packaged->path);
  ASSERT_TRUE(std::holds_alternative<platform::OpenedFile>(opened));
  const platform::FileVersion version = std::get<platform::OpenedFile>(opened).version();

  // The engine's verdict is injected: no signature detects this file.
  const DetectionHandled handled = handle_detection(packaged->path, "Injected.Detection", version,
                                                    GuardAction::QuarantineAndNotify);
  if (quarantined() > 0) {  // put back whatever a faulty build moved
    const Answer listed = list_quarantine();
    for (const Json& entry : listed.value()) (void)restore_quarantined(entry.value("id", ""), {});
  }
  EXPECT_EQ(handled.outcome, DetectionOutcome::Packaged);
  EXPECT_EQ(handled.detail, packaged->package);
  EXPECT_EQ(identity_of(packaged->path), before);

  const auto english = detection_notice(Language::English, packaged->path, "Injected.Detection",
                                        handled.outcome, handled.detail);
  EXPECT_NE(english.body.find("belongs to the package dpkg: likely a false alarm"),
            std::string::npos)
      << english.body;
  const auto french = detection_notice(Language::French, packaged->path, "Injected.Detection",
                                       handled.outcome, handled.detail);
  EXPECT_NE(french.body.find("appartient au paquet dpkg : probablement une fausse alerte"),
            std::string::npos)
      << french.body;
}

TEST_F(Unattended, EncryptedZipIsDoubtfulAndLeftInPlace) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zip here";
  const fs::path inside = downloads.write("report.txt", "quarterly figures\n");
  const fs::path archive = downloads.path() / "report.zip";
  const std::string command =
      "cd '" + downloads.str() + "' && zip -q -e -P secret report.zip report.txt && rm report.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  (void)inside;

  const ClamScanResult result = scan(archive);
  ASSERT_TRUE(result.is_infected) << result.error.value_or("clean");
  ASSERT_TRUE(result.virus_name);
  EXPECT_TRUE(is_doubtful_detection(*result.virus_name)) << *result.virus_name;
  EXPECT_EQ(to_json(result).value("doubtful", false), true);

  const DetectionHandled handled = handle_detection(
      archive.string(), *result.virus_name, *result.scanned, GuardAction::QuarantineAndNotify);
  EXPECT_EQ(handled.outcome, DetectionOutcome::Doubtful);
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_EQ(quarantined(), 0u);
  const auto notice =
      detection_notice(Language::English, archive.string(), *result.virus_name, handled.outcome);
  EXPECT_EQ(notice.summary, "Doubtful file: " + *result.virus_name);
}

// The test file is saved, scanned, then moved away and a clean document put under its name
// before the move: the document stays untouched and the detection says the file moved.
TEST_F(Unattended, FileReplacedBetweenScanAndMoveIsLeftAlone) {
  const fs::path file = downloads.write("invoice.com", testing::eicar_text());
  const ClamScanResult result = scan(file);
  ASSERT_TRUE(result.is_infected);
  ASSERT_TRUE(result.scanned);

  fs::rename(file, downloads.path() / "elsewhere.com");
  const fs::path document = downloads.write("document.pdf", "%PDF-1.4 a clean document\n");
  fs::rename(document, file);

  const DetectionHandled handled = handle_detection(
      file.string(), *result.virus_name, *result.scanned, GuardAction::QuarantineAndNotify);
  EXPECT_EQ(handled.outcome, DetectionOutcome::MovedAway);
  EXPECT_EQ(testing::read_text(file), "%PDF-1.4 a clean document\n");
  EXPECT_EQ(quarantined(), 0u);
  const auto notice =
      detection_notice(Language::English, file.string(), *result.virus_name, handled.outcome);
  EXPECT_NE(notice.body.find("was moved before it could be quarantined"), std::string::npos);
}

TEST_F(Unattended, QuarantineMovesOnlyTheFileScanned) {
  struct Case {
    std::string name;
    void (*after_scan)(const fs::path& file);
    bool moved;
  };
  const Case cases[] = {
      {"unchanged", [](const fs::path&) {}, true},
      // Moved away and back: the same file, only its change time moved.
      {"moved away and back",
       [](const fs::path& file) {
         fs::rename(file, file.string() + ".away");
         fs::rename(file.string() + ".away", file);
       },
       true},
      {"replaced",
       [](const fs::path& file) {
         fs::remove(file);
         std::ofstream(file) << "something else";
       },
       false},
      {"grown in place", [](const fs::path& file) { std::ofstream(file, std::ios::app) << "more"; },
       false},
      {"swapped for a link",
       [](const fs::path& file) {
         fs::rename(file, file.string() + ".away");
         fs::create_symlink(file.string() + ".away", file);
       },
       false},
      {"gone", [](const fs::path& file) { fs::remove(file); }, false},
  };
  for (const auto& c : cases) {
    const fs::path file = downloads.write(c.name + ".com", testing::eicar_text());
    const ClamScanResult result = scan(file);
    ASSERT_TRUE(result.scanned) << c.name;
    c.after_scan(file);
    const Answer moved =
        quarantine_files({file.string()}, std::vector<std::string>{"Test"}, {result.scanned});
    ASSERT_TRUE(moved.is_ok()) << c.name;
    EXPECT_EQ(moved.value()["quarantined"].size(), c.moved ? 1u : 0u) << c.name;
    if (!c.moved) {
      EXPECT_EQ(moved.value()["failed"][0].value("moved_away", false), true)
          << c.name << ": " << moved.value().dump();
    }
  }
}

// The scan's records carry what was read to the quarantine command, through the command
// line's plan, and a doubtful or packaged find never reaches it.
TEST(ScanQuarantinePlan, CarriesTheScannedFileAndLeavesDoubtfulFinds) {
  const Json scanned{{"device", 1}, {"inode", 2}, {"size", 3}, {"modified_ns", 4}};
  const Json records = Json::array({
      Json{{"path", "/d/a.com"},
           {"is_infected", true},
           {"virus_name", "Win.X"},
           {"scanned", scanned}},
      Json{{"path", "/d/b.zip"}, {"is_infected", true}, {"virus_name", "Heuristics.Encrypted.Zip"}},
      Json{{"path", "/usr/bin/c"},
           {"is_infected", true},
           {"virus_name", "Win.Y"},
           {"package", "coreutils"}},
      Json{{"path", "/d/e.txt"}, {"is_infected", false}, {"error", "x"}},
  });
  const cli::SetAsidePlan plan = cli::plan_set_aside(records);
  ASSERT_EQ(plan.certain.paths, std::vector<std::string>{"/d/a.com"});
  ASSERT_EQ(plan.certain.scanned.size(), 1u);
  EXPECT_EQ(scanned_version_of(plan.certain.scanned[0]),
            std::optional(platform::FileVersion{{1, 2}, 3, 4, 0}));
  ASSERT_EQ(plan.left.size(), 2u);
  EXPECT_EQ(plan.left[0].path, "/d/b.zip");
  EXPECT_EQ(plan.left[0].package, std::nullopt);
  EXPECT_EQ(plan.left[1].package, "coreutils");
}

TEST(ScanReport, PackagedAndDoubtfulFindsAreMarkedBelowTheirLine) {
  cli::ScanTally tally;
  const auto packaged = cli::record_lines(Json{{"path", "/usr/bin/c"},
                                               {"is_infected", true},
                                               {"virus_name", "Win.Y"},
                                               {"package", "coreutils"}},
                                          tally);
  ASSERT_EQ(packaged.size(), 2u);
  EXPECT_EQ(packaged[0].text, "/usr/bin/c: Win.Y FOUND");
  EXPECT_NE(packaged[1].text.find("coreutils"), std::string::npos);
  const auto doubtful = cli::record_lines(Json{{"path", "/d/b.zip"},
                                               {"is_infected", true},
                                               {"virus_name", "Heuristics.Encrypted.Zip"},
                                               {"doubtful", true}},
                                          tally);
  ASSERT_EQ(doubtful.size(), 2u);
  EXPECT_EQ(doubtful[0].text, "/d/b.zip: Heuristics.Encrypted.Zip FOUND");
  EXPECT_EQ(tally.infected, 2u);
}

TEST(ScheduledNotice, SaysWhatWasMovedAndWhatWasLeft) {
  ScheduledFinds finds;
  finds.quarantined = 1;
  finds.left_in_place = {"/usr/bin/c: belongs to the package coreutils: likely a false alarm"};
  const auto notice = scheduled_result_notice(Language::English, ScheduledJob::Scan, 1, finds);
  EXPECT_NE(notice.body.find("1 file(s) moved to the quarantine."), std::string::npos);
  EXPECT_NE(notice.body.find("Left in place:\n/usr/bin/c: belongs to the package coreutils"),
            std::string::npos)
      << notice.body;
  EXPECT_EQ(notice.body.find("Threats were found and moved"), std::string::npos);
}

}  // namespace
}  // namespace brivantor
