#include "commands/clamav_scanner/clamav_engine.h"

#include <clamav.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "commands/clamav_scanner/clamav_database.h"
#include "commands/clamav_scanner/clamav_scanner.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::eicar_text;
using testing::hash_signature_line;
using testing::load_for_test;
using testing::PermissionsEnforced;
using testing::SignatureFixture;
using testing::TempFolder;

constexpr const char* kTestFiles = "/usr/share/clamav-testfiles";

ClamScanResult scan(EngineState& state, const std::string& path) {
  auto lock = lock_for_reading(state);
  return scan_one_file(state, path);
}

TEST(ScanSettings, GiveTheLibraryTheFixedOptionWords) {
  const cl_scan_options options = library_scan_options(ScanSettings{});
  EXPECT_EQ(options.general, 0x4u);
  EXPECT_EQ(options.parse, 0x3C5u);
  EXPECT_EQ(options.heuristic, 0xE2u);
  EXPECT_EQ(options.mail, 0u);
  EXPECT_EQ(options.dev, 0u);

  const cl_scan_options quiet = library_scan_options(
      ScanSettings{.parse_archive = false, .parse_pe = false, .heuristic_alerts = false});
  EXPECT_EQ(quiet.general, 0u);
  EXPECT_EQ(quiet.parse, 0x3C5u & ~0x201u);
  EXPECT_EQ(quiet.heuristic, 0u);
}

TEST(ScanResult, JsonKeysInRecordOrder) {
  ClamScanResult infected{"/a", true, "Fixture.Eicar", 12, std::nullopt};
  EXPECT_EQ(json_text(to_json(infected)),
            R"({"path":"/a","is_infected":true,"virus_name":"Fixture.Eicar",)"
            R"("scan_time_ms":12,"error":null})");
}

TEST(InitializeEngine, SeedsAnEmptyFolderFromThePackagedDatabaseAndLoadsIt) {
  SignatureFixture packaged;
  packaged.root.folder("database/subfolder-not-copied");
  TempFolder local;
  const std::string database = (local.path() / "Brivantor/clamav/database").string();
  EngineState state;

  const auto count = initialize_engine(state, {database, packaged.database_folder()});

  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 2u);
  EXPECT_TRUE(state.usable());
  EXPECT_TRUE(fs::exists(fs::path(database) / "fixture.hdb"));
  EXPECT_TRUE(fs::exists(fs::path(database) / "fixture.ndb"));
  EXPECT_FALSE(fs::exists(fs::path(database) / "subfolder-not-copied"));
  const Json info = get_clamav_info(state).value();
  EXPECT_EQ(info["is_ready"], true);
  EXPECT_EQ(info["signatures_loaded"], 2);
  EXPECT_EQ(info["version"], cl_retver());
}

TEST(InitializeEngine, AFolderWithAnyEntryIsNeverSeededAgain) {
  SignatureFixture packaged;
  TempFolder local;
  local.write("database/only.hdb", hash_signature_line("one\n", "Only.One"));
  EngineState state;

  const auto count =
      initialize_engine(state, {(local.path() / "database").string(), packaged.database_folder()});

  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 1u);
  EXPECT_FALSE(fs::exists(local.path() / "database/fixture.ndb"));
}

TEST(InitializeEngine, ASecondCallKeepsTheLoadedEngine) {
  SignatureFixture packaged;
  EngineState state;
  ASSERT_EQ(*initialize_engine(state, {packaged.database_folder(), ""}), 2u);
  const cl_engine* first = state.engine;
  // A reload would pick up this third signature.
  packaged.root.write("database/extra.hdb", hash_signature_line("extra\n", "Extra.One"));
  TempFolder other;

  const auto again =
      initialize_engine(state, {(other.path() / "db").string(), packaged.database_folder()});

  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, 2u);
  EXPECT_EQ(state.engine, first);
  EXPECT_TRUE(fs::exists(other.path() / "db/extra.hdb")) << "the named folder is still prepared";
}

TEST(InitializeEngine, FailuresLeaveTheEngineUnusable) {
  TempFolder place;
  place.folder("empty-packaged");
  place.write("blocker", "a file where a folder is wanted");
  struct Case {
    std::string database, packaged, error_start;
  };
  const Case cases[] = {
      {"missing-packaged/db", "no-such-packaged",
       "Base ClamAV packagée introuvable (clamav/database)"},
      {"empty/db", "empty-packaged", "Échec chargement signatures: Can't open file or directory"},
      {"blocker/db", "empty-packaged", "Impossible de créer le dossier base signatures: "},
  };
  for (const auto& c : cases) {
    EngineState state;
    const auto count = initialize_engine(
        state, {(place.path() / c.database).string(), (place.path() / c.packaged).string()});
    ASSERT_FALSE(count) << c.database;
    EXPECT_TRUE(count.error().starts_with(c.error_start)) << count.error();
    EXPECT_FALSE(state.usable());
    EXPECT_EQ(state.engine, nullptr);
  }
}

TEST(InitializeEngine, APathWithANulCharacterIsRefused) {
  EngineState state;
  const auto count = initialize_engine(state, {std::string("/tmp/a\0b", 8), "/nowhere"});
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error(),
            "Impossible de créer le dossier base signatures: nul byte found in provided data at "
            "position: 6");
}

TEST(ScanOneFile, BeforeInitialisationReportsTheEngineState) {
  TempFolder files;
  EngineState state;
  const ClamScanResult result = scan(state, files.write("a.txt").string());
  EXPECT_EQ(result.error, "Moteur ClamAV non initialisé");
  EXPECT_FALSE(result.is_infected);
  EXPECT_EQ(result.virus_name, std::nullopt);
  EXPECT_EQ(clamav_scan_file(state, "/etc/hostname").error(),
            "Moteur ClamAV non initialisé. Appelez initialize_clamav d'abord.");
}

TEST(ScanOneFile, InfectedCleanMissingAndSpecialFiles) {
  SignatureFixture signatures;
  EngineState state;
  load_for_test(state, signatures.database_folder());
  TempFolder files;
  const auto eicar = files.write("eicar.com", eicar_text());
  const auto hashed = files.write("sample.bin", signatures.hashed_content);
  const auto clean = files.write("clean.txt", "nothing to see here, only words\n");
  const auto fifo = files.path() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

  struct Case {
    fs::path path;
    bool infected;
    std::optional<std::string> virus, error;
  };
  const Case cases[] = {
      {eicar, true, "Fixture.Eicar.UNOFFICIAL", std::nullopt},
      {hashed, true, "Fixture.Hashed.UNOFFICIAL", std::nullopt},
      {clean, false, std::nullopt, std::nullopt},
      {files.path() / "missing.exe", false, std::nullopt, "Fichier non trouvé"},
      {fifo, false, std::nullopt, "Can't open file or directory"},  // never opened
  };
  for (const auto& c : cases) {
    const ClamScanResult result = scan(state, c.path.string());
    EXPECT_EQ(result.path, c.path.string());
    EXPECT_EQ(result.is_infected, c.infected) << c.path;
    EXPECT_EQ(result.virus_name, c.virus) << c.path;
    EXPECT_EQ(result.error, c.error) << c.path;
  }
  EXPECT_EQ(scan(state, std::string("/tmp/x\0y", 8)).error, "Fichier non trouvé");
}

TEST(ScanOneFile, AnUnreadableFileBecomesTheLibrarysError) {
  SignatureFixture signatures;
  EngineState state;
  load_for_test(state, signatures.database_folder());
  TempFolder files;
  const auto locked = files.write("locked.exe", eicar_text());
  fs::permissions(locked, fs::perms::none);

  PermissionsEnforced enforced;
  const ClamScanResult result = scan(state, locked.string());

  EXPECT_FALSE(result.is_infected);
  EXPECT_EQ(result.error, "Can't access file");
}

TEST(ScanOneFile, FilesAboveOneHundredMebibytesNeverReachTheLibrary) {
  SignatureFixture signatures;
  EngineState state;
  load_for_test(state, signatures.database_folder());
  TempFolder files;
  const auto at_limit = files.sparse("at-limit.iso", 104'857'600);
  const auto over = files.sparse("over.iso", 104'857'601);
  const auto huge = files.sparse("huge.iso", 200ull << 20);

  EXPECT_EQ(scan(state, at_limit.string()).error, std::nullopt);
  for (const auto& path : {over, huge}) {
    const ClamScanResult result = scan(state, path.string());
    EXPECT_EQ(result.error, "Fichier trop volumineux (> 100 MB)");
    EXPECT_FALSE(result.is_infected);
    EXPECT_LT(result.scan_time_ms, 1000u);
  }
}

TEST(ScanOneFile, OneHashSignatureFindsTheTestProgramInsideEveryContainer) {
  if (!fs::exists(fs::path(kTestFiles) / "clam.exe")) GTEST_SKIP() << "clamav-testfiles missing";
  std::ifstream program(fs::path(kTestFiles) / "clam.exe", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(program)), {});
  TempFolder database;
  database.write("clam.hdb", hash_signature_line(content, "Fixture.ClamTest"));
  EngineState state;
  load_for_test(state, database.str());

  int scanned = 0;
  for (const auto& entry : fs::directory_iterator(kTestFiles)) {
    const std::string name = entry.path().filename().string();
    // The cache sample is built to exceed the engine's limits, not to hold the program.
    if (!entry.is_regular_file() || name == "clam_cache_emax.tgz") continue;
    const ClamScanResult result = scan(state, entry.path().string());
    EXPECT_TRUE(result.is_infected) << name << " " << result.error.value_or("");
    EXPECT_EQ(result.virus_name.value_or(""), "Fixture.ClamTest.UNOFFICIAL") << name;
    ++scanned;
  }
  EXPECT_GE(scanned, 40);
}

}  // namespace
}  // namespace brivantor
