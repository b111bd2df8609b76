#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "commands/command_table.h"
#include "commands/history/history_export.h"
#include "commands/history/history_log.h"
#include "commands/history/history_reader.h"
#include "commands/history/history_recorder.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

HistoryRecord record(std::string kind, std::string path = "/home/u/a.txt") {
  HistoryRecord r;
  r.started = r.ended = "2026-12-14T10:00:00Z";
  r.kind = std::move(kind);
  r.who = std::string(kByWindow);
  r.actions.push_back({"delete", std::move(path), "done", ""});
  return r;
}

class History : public ::testing::Test {
 protected:
  fs::path file() const { return state.path() / "brivantor/history.jsonl"; }
  TempFolder state;
  ScopedEnv state_env{"XDG_STATE_HOME", state.str()};
  TempFolder config;
  ScopedEnv config_env{"XDG_CONFIG_HOME", config.str()};
};

TEST_F(History, AppendsOneLineARecordReadableByTheUserAlone) {
  ASSERT_TRUE(append_history(record("scan", "/home/u/odd\nname,with \"quotes\"")).ok());
  ASSERT_TRUE(append_history(record("clean")).ok());
  std::ifstream in(file());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto records = read_history();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].actions[0].path, "/home/u/odd\nname,with \"quotes\"");
}

TEST_F(History, ATornLastLineIsSkippedAndTheNextRecordStillLands) {
  ASSERT_TRUE(append_history(record("scan")).ok());
  {
    std::ofstream torn(file(), std::ios::app);
    torn << R"({"started":"2026-12-14T10:00:00Z","kind":"cle)";
  }
  EXPECT_EQ(read_history().size(), 1u);
  ASSERT_TRUE(append_history(record("delete")).ok());
  const auto records = read_history();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].kind, "delete");
}

TEST_F(History, RotatesPastTheBoundAndReadsBothFiles) {
  fs::create_directories(file().parent_path());
  {
    std::ofstream big(file());
    big << std::string(kHistoryRotateBytes, ' ') << "\n";
  }
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(append_history(record("scan")).ok());
  EXPECT_TRUE(fs::exists(file().string() + ".1"));
  EXPECT_LT(fs::file_size(file()), 4096u);
  ASSERT_TRUE(clear_history().ok());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(fs::exists(file().string() + ".1"));
}

TEST_F(History, AFileOfSomeoneElseOrALinkIsNeitherReadNorWritten) {
  TempFolder elsewhere;
  const fs::path target = elsewhere.path() / "target";
  std::ofstream(target) << json_text(to_json(record("scan"))) << "\n";
  fs::create_directories(file().parent_path());
  fs::create_symlink(target, file());
  EXPECT_TRUE(read_history().empty());
  EXPECT_FALSE(append_history(record("scan")).ok());
  EXPECT_EQ(fs::file_size(target), json_text(to_json(record("scan"))).size() + 1);
}

TEST_F(History, PagesNewestFirstByKind) {
  std::vector<HistoryRecord> all;
  for (int i = 0; i < 5; ++i) {
    all.push_back(record(i % 2 == 0 ? "scan" : "clean"));
    all.back().command = std::to_string(i);
  }
  const HistoryPage scans = history_page(all, 1, 10, "scan");
  EXPECT_EQ(scans.total, 3u);
  ASSERT_EQ(scans.records.size(), 2u);
  EXPECT_EQ(scans.records[0].command, "2");
  EXPECT_EQ(scans.records[1].command, "0");
  EXPECT_EQ(history_page(all, 0, 2, "").records[0].command, "4");
}

TEST(HistoryExport, CsvQuotesEveryTextAndDisarmsFormulas) {
  EXPECT_EQ(csv_field("a,b\nc \"d\""), "\"a,b\nc \"\"d\"\"\"");
  EXPECT_EQ(csv_field("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\"");
  EXPECT_EQ(csv_field("/home/u/-x"), "\"/home/u/-x\"");
  const std::string csv = history_csv({record("delete")});
  EXPECT_TRUE(csv.starts_with("started,ended,kind,who,command,roots,files,bytes,"));
  EXPECT_NE(csv.find("\"delete done: /home/u/a.txt\""), std::string::npos);
}

TEST_F(History, EveryFrontEndsCallOfARecordedCommandWritesOneRecord) {
  TempFolder files;
  const std::string doomed = files.write("a.txt", "12345").string();
  // What a deletion frees is the space the file took on disk, its blocks.
  const auto taken = static_cast<std::uint64_t>(std::filesystem::file_size(doomed));
  struct stat facts {};
  ASSERT_EQ(stat(doomed.c_str(), &facts), 0);
  const auto on_disk = static_cast<std::uint64_t>(facts.st_blocks) * 512u;
  const auto table = command_table("command line");
  for (const Command& command : table) {
    if (command.name != "delete_files_cmd") continue;
    NoEvents quiet;
    const Answer answer = run_command(command, Json{{"paths", Json::array({doomed})}}, quiet);
    ASSERT_TRUE(answer.is_ok());
  }
  const auto records = read_history();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, "delete");
  EXPECT_EQ(records[0].who, "command line");
  EXPECT_EQ(records[0].files, 1u);
  EXPECT_EQ(records[0].bytes, on_disk);
  EXPECT_EQ(taken, 5u);
  ASSERT_EQ(records[0].actions.size(), 1u);
  EXPECT_EQ(records[0].actions[0].outcome, "done");
  EXPECT_FALSE(records[0].started.empty());
}

TEST(HistoryRecorder, UnattendedRunsNameThemselves) {
  {
    ScopedEnv by("BRIVANTOR_RUN_BY", "schedule");
    EXPECT_EQ(command_line_starter(), "schedule");
  }
  ScopedEnv by("BRIVANTOR_RUN_BY", "window");  // only the unattended names are taken
  EXPECT_EQ(command_line_starter(), "command line");
}

}  // namespace
}  // namespace brivantor
