#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "commands/clamav_scanner/clamav_scanner.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::eicar_text;
using testing::load_for_test;
using testing::RecordedEvent;
using testing::RecordingEvents;
using testing::SignatureFixture;
using testing::TempFolder;

std::vector<SelectedFile> as_selection(const std::vector<std::string>& paths) {
  std::vector<SelectedFile> files;
  for (const auto& path : paths) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    files.push_back({path, ec ? 0 : size});
  }
  return files;
}

std::string numbered(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%04d.exe", i);
  return name;
}

class FolderScan : public ::testing::Test {
 protected:
  void SetUp() override { load_for_test(state, signatures.database_folder()); }

  // `count` files in `folder`; those whose index is in `infected` hold the EICAR text.
  std::vector<std::string> write_files(const std::string& folder, int count,
                                       const std::set<int>& infected = {}) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      // Sizes vary, so the big-first hand-out order differs from the selection order.
      const std::string padding((i * 37) % 500, ' ');
      const std::string content = infected.count(i)
                                      ? eicar_text() + padding
                                      : "clean file number " + std::to_string(i) + padding + "\n";
      paths.push_back(files.write(folder + "/" + numbered(i), content).string());
    }
    return paths;
  }

  std::vector<RecordedEvent> progress_events() const {
    std::vector<RecordedEvent> progress;
    for (const auto& event : events.events()) {
      if (event.name == "clamav-scan-progress") progress.push_back(event);
    }
    return progress;
  }

  SignatureFixture signatures;
  EngineState state;
  CancelSource cancel;
  TempFolder files;
  RecordingEvents events;
  // The record of clean verdicts goes to a cache home of the test's own.
  TempFolder cache;
  testing::ScopedEnv cache_home{"XDG_CACHE_HOME", cache.str()};
};

TEST_F(FolderScan, ProgressEveryFiftyFilesAndOnTheLastThenFinished) {
  write_files("clean", 120);

  const Answer answer = clamav_scan_directory(
      state, cancel, {(files.path() / "clean").string(), true, 1000, false}, events);

  ASSERT_TRUE(answer.is_ok()) << answer.error();
  EXPECT_EQ(answer.value(), Json::array());
  const auto progress = progress_events();
  ASSERT_EQ(progress.size(), 4u);
  std::multiset<int> counts;
  for (std::size_t i = 0; i < 3; ++i) {
    counts.insert(progress[i].payload["files_scanned"].get<int>());
    EXPECT_EQ(progress[i].payload["files_total"], 120);
    EXPECT_EQ(progress[i].payload["threats_found"], 0);
  }
  EXPECT_EQ(counts, (std::multiset<int>{50, 100, 120}));
  EXPECT_EQ(json_text(progress[3].payload),
            R"({"current_file":"Scan terminé","files_scanned":120,"files_total":120,)"
            R"("threats_found":0,"percentage":100.0})");
  // Then the summary, for callers that act on how the scan ended.
  ASSERT_EQ(events.events().size(), 5u);
  EXPECT_EQ(events.events()[4].name, "clamav-scan-summary");
  EXPECT_EQ(json_text(events.events()[4].payload),
            R"({"outcome":"completed","files_scanned":120,"bytes_scanned":32710,"threats_found":0,)"
            R"("folders_too_deep":0,"unreadable":0,"stopped_at_bound":false})");
}

TEST_F(FolderScan, InfectedFilesAreReportedAtOnceAndListedInSelectionOrder) {
  const auto paths = write_files("mixed", 300, {3, 77, 150, 151, 299});
  std::vector<std::string> selection = paths;
  selection.insert(selection.begin() + 10, (files.path() / "gone.exe").string());

  tbb::global_control many_workers(tbb::global_control::max_allowed_parallelism, 8);
  const auto results = scan_selected_files(state, cancel, as_selection(selection), events, 8).kept;

  std::vector<std::string> listed;
  for (const auto& result : results) listed.push_back(result.path);
  EXPECT_EQ(listed, (std::vector<std::string>{paths[3], selection[10], paths[77], paths[150],
                                              paths[151], paths[299]}));
  EXPECT_EQ(results[1].error, "Fichier non trouvé");
  EXPECT_EQ(results[0].virus_name, "Fixture.Eicar.UNOFFICIAL");
  std::set<std::string> announced;
  for (const auto& event : progress_events()) {
    announced.insert(event.payload["current_file"].get<std::string>());
    EXPECT_LE(event.payload["threats_found"].get<int>(), 5);
  }
  EXPECT_LE(progress_events().size(), 6u + 1u + 5u + 1u);
  for (int i : {3, 77, 150, 151, 299}) EXPECT_TRUE(announced.count(paths[i])) << i;
  EXPECT_EQ(progress_events().back().payload["threats_found"], 5);
}

TEST_F(FolderScan, PercentageIsSinglePrecision) {
  EXPECT_EQ(json_text(to_json(ClamScanProgress{"x", 50, 120, 0, progress_percentage(50, 120)})),
            R"({"current_file":"x","files_scanned":50,"files_total":120,"threats_found":0,)"
            R"("percentage":41.666664})");
  EXPECT_EQ(progress_percentage(0, 0), 100.0f);
}

TEST_F(FolderScan, CancellingHalfWayKeepsTheRecordsFoundSoFar) {
  std::set<int> infected;
  for (int i = 0; i < 400; i += 4) infected.insert(i);
  write_files("many", 400, infected);
  const auto selection = select_files({(files.path() / "many").string(), true, 1000, false});
  ASSERT_TRUE(selection);
  const auto position = [&](const Json& record) {
    const auto& chosen = selection->files;
    return std::find_if(chosen.begin(), chosen.end(),
                        [&](const SelectedFile& file) { return file.path == record["path"]; }) -
           chosen.begin();
  };
  events.on_event = [&](const RecordedEvent& event) {
    if (event.name == "clamav-scan-progress" && event.payload["files_scanned"] == 100) {
      cancel_clamav_scan(cancel);
    }
  };

  const Answer answer = clamav_scan_directory(
      state, cancel, {(files.path() / "many").string(), true, 1000, false}, events);

  ASSERT_TRUE(answer.is_ok());
  const Json& results = answer.value();
  EXPECT_GE(results.size(), 1u);
  EXPECT_LT(results.size(), 100u);
  for (std::size_t i = 1; i < results.size(); ++i) {
    EXPECT_LT(position(results[i - 1]), position(results[i]));
  }
  const auto all = events.events();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all.back().name, "clamav-scan-summary");
  EXPECT_EQ(all.back().payload["outcome"], "cancelled");
  EXPECT_EQ(all[all.size() - 2].name, "clamav-scan-cancelled");
  EXPECT_EQ(json_text(all[all.size() - 2].payload), R"({"cancelled":true})");
  const Json& last_progress = all[all.size() - 3].payload;
  EXPECT_EQ(last_progress["current_file"], "Scan annulé");
  EXPECT_LT(last_progress["percentage"].get<double>(), 100.0);
  EXPECT_GE(last_progress["files_scanned"].get<int>(), 100);
  EXPECT_LT(last_progress["files_scanned"].get<int>(), 400);
  EXPECT_EQ(last_progress["threats_found"].get<std::size_t>(), results.size());
}

TEST_F(FolderScan, ACancelBeforeTheScanHasNoEffect) {
  write_files("few", 30);
  EXPECT_EQ(cancel_clamav_scan(cancel).value(), true);

  const auto results =
      scan_selected_files(state, cancel, as_selection(write_files("few", 30)), events).kept;

  EXPECT_TRUE(results.empty());
  EXPECT_EQ(progress_events().back().payload["current_file"], "Scan terminé");
  EXPECT_EQ(progress_events().back().payload["files_scanned"], 30);
}

TEST_F(FolderScan, NothingSelectedGivesOneFinishedEventAndAnEmptyList) {
  files.write("home/Music/song.exe");
  const Answer answer = clamav_scan_directory(
      state, cancel, {(files.path() / "home").string(), true, 20000, true}, events);
  ASSERT_TRUE(answer.is_ok());
  EXPECT_EQ(answer.value(), Json::array());
  ASSERT_EQ(events.events().size(), 2u);
  EXPECT_EQ(json_text(events.events()[0].payload),
            R"({"current_file":"Scan terminé","files_scanned":0,"files_total":0,)"
            R"("threats_found":0,"percentage":100.0})");
  EXPECT_EQ(events.events()[1].name, "clamav-scan-summary");
}

TEST_F(FolderScan, QuickSmartScanOfAHomeFindsTheTestFile) {
  files.write("home/Downloads/tools/eicar.com", eicar_text());
  files.write("home/Downloads/readme.txt", eicar_text());  // not a risky type
  files.write("home/Desktop/setup.exe", "harmless installer\n");
  files.sparse("home/Documents/disk.iso", 200ull << 20);

  const Answer answer = clamav_scan_directory(
      state, cancel, {(files.path() / "home").string(), true, 20000, true}, events);

  ASSERT_TRUE(answer.is_ok()) << answer.error();
  const Json& results = answer.value();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["path"], (files.path() / "home/Downloads/tools/eicar.com").string());
  EXPECT_EQ(results[0]["virus_name"], "Fixture.Eicar.UNOFFICIAL");
  EXPECT_EQ(results[1]["error"], "Fichier trop volumineux (> 100 MB)");
  EXPECT_EQ(results[1]["is_infected"], false);
  EXPECT_EQ(progress_events().back().payload["files_total"], 3);
}

TEST_F(FolderScan, UnreadableRootAndUnusableEngineFailTheCommand) {
  for (const bool recursive : {false, true}) {
    EXPECT_EQ(clamav_scan_directory(state, cancel, {"/no/such/root", recursive, 10, false}, events)
                  .error(),
              "Erreur lecture répertoire: No such file or directory");
  }
  EXPECT_TRUE(events.events().empty());
  EngineState empty;
  EXPECT_EQ(clamav_scan_directory(empty, cancel, {files.str(), true, 10, false}, events).error(),
            "Moteur ClamAV non initialisé");
}

// The page and the command line learn from the summary that the bound left files unscanned.
TEST_F(FolderScan, TheSummarySaysWhatTheBoundLeft) {
  write_files("many", 6);
  for (const auto& [bound, stopped] : {std::pair{6u, false}, std::pair{5u, true}}) {
    RecordingEvents sent;
    const Answer answer =
        clamav_scan_directory(state, cancel, {files.str(), true, bound, false}, sent);
    ASSERT_TRUE(answer.is_ok()) << answer.error();
    const Json summary = sent.events().back().payload;
    EXPECT_EQ(sent.events().back().name, "clamav-scan-summary");
    EXPECT_EQ(summary["files_scanned"], bound);
    EXPECT_EQ(summary["stopped_at_bound"], stopped);
    EXPECT_EQ(summary["unreadable"], 0);
  }
}

TEST_F(FolderScan, AnEngineEmptiedDuringTheScanTurnsTheRestIntoErrors) {
  const auto paths = write_files("rest", 200);
  events.on_event = [&](const RecordedEvent& event) {
    if (event.payload["files_scanned"] == 50) {
      auto lock = lock_for_writing(state);
      unload_engine(state);
    }
  };
  const auto results = scan_selected_files(state, cancel, as_selection(paths), events, 1).kept;
  ASSERT_EQ(results.size(), 150u);
  EXPECT_EQ(results.front().error, "Moteur ClamAV non initialisé");
}

}  // namespace
}  // namespace brivantor
