#include "commands/clamav_scanner/clamav_updater.h"

#include <clamav.h>
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/clamav_scanner/clamav_scanner.h"
#include "platform/file_owner.h"
#include "platform/processes.h"
#include "support/clamav_fixture.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::hash_signature_line;
using testing::read_text;
using testing::SignatureFixture;
using testing::TempFolder;

fs::path write_program(const TempFolder& folder, const std::string& relative,
                       const std::string& script) {
  const auto path = folder.write(relative, "#!/bin/sh\n" + script);
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  return path;
}

TEST(ChildProcess, RunsAnArgumentVectorAndCapturesItsOutput) {
  TempFolder place;
  const auto program = write_program(
      place, "tool", "printf '%s|' \"$@\"; echo; pwd; echo oops >&2; read line; exit 7\n");

  const auto outcome =
      platform::run_child({program.string(), {"a b", "; touch hacked", "$HOME"}, place.str()});

  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->exit_code, 7);
  EXPECT_EQ(outcome->output, "a b|; touch hacked|$HOME|\n" + place.str() + "\noops\n");
  EXPECT_FALSE(fs::exists(place.path() / "hacked"));
  EXPECT_FALSE(platform::run_child({(place.path() / "missing").string(), {}, ""}));
}

TEST(ChildProcess, ProgramLookupOnASearchPath) {
  TempFolder first, second;
  write_program(second, "tool", "exit 0\n");
  first.write("tool", "not executable");
  const std::string path = "relative:" + first.str() + "::" + second.str();
  EXPECT_EQ(platform::find_on_search_path("tool", path), (second.path() / "tool").string());
  EXPECT_EQ(platform::find_on_search_path("other", path), std::nullopt);
  EXPECT_EQ(platform::find_on_search_path("tool", ""), std::nullopt);
  const auto self = platform::program_folder();
  ASSERT_TRUE(self);
  EXPECT_TRUE(fs::exists(fs::path(*self) / "brivantor_tests"));
}

TEST(Updater, ConfigurationIsTwoLines) {
  EXPECT_EQ(updater_configuration("/data/Brivantor/clamav/database"),
            "DatabaseDirectory /data/Brivantor/clamav/database\n"
            "DatabaseMirror database.clamav.net\n");
  EXPECT_EQ(updater_configuration("/home/ann/.local/share/Brivantor/clamav/database", "ann"),
            "DatabaseDirectory /home/ann/.local/share/Brivantor/clamav/database\n"
            "DatabaseMirror database.clamav.net\n"
            "DatabaseOwner ann\n");
}

TEST(Updater, FoundBesideTheProgramBeforeTheSearchPath) {
  TempFolder program, on_path;
  write_program(on_path, "freshclam", "exit 0\n");
  EXPECT_EQ(find_updater(program.str(), on_path.str()), (on_path.path() / "freshclam").string());
  write_program(program, "freshclam", "exit 0\n");
  EXPECT_EQ(find_updater(program.str(), on_path.str()), (program.path() / "freshclam").string());
  TempFolder nowhere;
  EXPECT_EQ(find_updater(nowhere.str(), nowhere.str()), std::nullopt);
}

class UpdateJob : public ::testing::Test {
 protected:
  void SetUp() override {
    setup.locations = {(local.path() / "Brivantor/clamav/database").string(),
                       packaged.database_folder()};
    setup.program_folder = program.str();
    setup.search_path = "";
    ASSERT_EQ(*initialize_engine(state, setup.locations), 2u);
  }

  // A stand-in for freshclam that records how it was run, adds one signature file to the
  // configured database folder and exits with `code`.
  void install_updater(int code) {
    write_program(program, "freshclam",
                  "printf '%s\\n' \"$@\" > '" + (program.path() / "args").string() + "'\npwd > '" +
                      (program.path() / "cwd").string() +
                      "'\ndb=$(sed -n 's/^DatabaseDirectory //p' \"$2\")\n"
                      "printf '%s' '" +
                      hash_signature_line("update\n", "Update.New") +
                      "' > \"$db/update.hdb\"\necho downloading; echo failed >&2\nexit " +
                      std::to_string(code) + "\n");
  }

  SignatureFixture packaged;
  TempFolder local, program;
  UpdateSetup setup;
  EngineState state;
};

TEST_F(UpdateJob, ExitCodeZeroReloadsTheEngineWithTheNewSignatures) {
  install_updater(0);
  ConsoleCapture console;

  const auto reloaded = run_update_job(state, setup);

  ASSERT_TRUE(reloaded) << reloaded.error();
  EXPECT_EQ(reloaded->outcome, UpdateOutcome::Updated);
  EXPECT_EQ(state.signatures_loaded, 3u);
  EXPECT_TRUE(state.usable());
  const fs::path config = local.path() / "Brivantor/clamav/freshclam.conf";
  // Run as root, the updater is told to write as the folder's owner.
  const auto owner = platform::running_as_superuser()
                         ? platform::owner_name_of(setup.locations.database_folder)
                         : std::nullopt;
  EXPECT_EQ(read_text(config), updater_configuration(setup.locations.database_folder, owner));
  EXPECT_EQ(read_text(program.path() / "args"), "--config-file\n" + config.string() + "\n");
  EXPECT_EQ(read_text(program.path() / "cwd"), config.parent_path().string() + "\n");
  EXPECT_TRUE(console.lines().empty());
  EXPECT_TRUE(console.errors().empty());
}

TEST_F(UpdateJob, AnyOtherExitCodeLeavesTheEngineAlone) {
  install_updater(1);
  const cl_engine* before = state.engine;

  const auto reloaded = run_update_job(state, setup);

  ASSERT_TRUE(reloaded) << reloaded.error();
  EXPECT_EQ(reloaded->outcome, UpdateOutcome::NotUpdated);
  EXPECT_EQ(reloaded->exit_code, 1);
  EXPECT_EQ(state.engine, before);
  EXPECT_EQ(state.signatures_loaded, 2u);
  EXPECT_TRUE(state.usable());
}

TEST_F(UpdateJob, AMissingUpdaterEndsTheJobWithItsPath) {
  const auto reloaded = run_update_job(state, setup);
  ASSERT_FALSE(reloaded);
  EXPECT_EQ(reloaded.error(), "freshclam introuvable: " + program.str() + "/freshclam");
  EXPECT_EQ(state.signatures_loaded, 2u);
  EXPECT_TRUE(fs::exists(local.path() / "Brivantor/clamav/freshclam.conf"));
}

TEST_F(UpdateJob, AReloadDuringAFolderScanWaitsForTheWorkersBetweenFiles) {
  install_updater(0);
  TempFolder files;
  std::vector<SelectedFile> paths;
  for (int i = 0; i < 400; ++i) {
    const std::string content = i % 7 == 0 ? testing::eicar_text() : "clean " + std::to_string(i);
    paths.push_back(
        {files.write("f" + std::to_string(i) + ".exe", content).string(), content.size()});
  }
  CancelSource cancel;
  testing::RecordingEvents events;

  tbb::global_control workers(tbb::global_control::max_allowed_parallelism, 4);
  std::thread updates([&] {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(run_update_job(state, setup).has_value());
  });
  const auto results = scan_selected_files(state, cancel, paths, events, 4).kept;
  updates.join();

  EXPECT_EQ(results.size(), 58u);  // every seventh file, and none failed
  for (const auto& result : results) EXPECT_EQ(result.error, std::nullopt) << result.path;
  EXPECT_EQ(state.signatures_loaded, 3u);
}

}  // namespace
}  // namespace brivantor
