#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "commands/clamav_scanner/clamav_scanner.h"
#include "commands/command_table.h"
#include "commands/history/history_log.h"
#include "commands/history/history_reader.h"
#include "support/clamav_fixture.h"
#include "support/cleaner_definitions.h"
#include "support/cleaning_fixture.h"

namespace brivantor {
namespace {

using testing::CleaningFixture;
using testing::ScopedEnv;
using testing::TempFolder;

// One call of a recorded row, and what its record must hold, as summary() writes it.
struct RecordedCall {
  std::string command;
  std::function<Json()> args;  // built when the call runs: some name what earlier calls made
  std::string expected;
};

// The record's figures and lists, with the fixture's folder as "H" and quarantine ids as "ID".
std::string summary(const HistoryRecord& record, const std::string& home) {
  std::string out = record.kind + " files=" + std::to_string(record.files) +
                    " bytes=" + std::to_string(record.bytes) + " roots=";
  for (const std::string& root : record.roots) out += root + ";";
  for (const HistoryAction& action : record.actions)
    out += " | " + action.action + " " + action.outcome + " " + action.path;
  for (const HistoryDetection& detection : record.detections)
    out += " ! " + detection.name + " " + detection.path;
  for (const std::string& error : record.errors) out += " E " + error;
  for (std::string::size_type at; (at = out.find(home)) != std::string::npos;)
    out.replace(at, home.size(), "H");
  return std::regex_replace(out,
                            std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                       "[0-9a-f]{12}"),
                            "ID");
}

// Every row with a history kind, called through the front ends' table, appends exactly one record
// of its kind that tells what the call did; a recorded row this table lacks fails the test.
TEST(RecordedRows, EveryRowWithAHistoryKindWritesItsRecord) {
  testing::SignatureFixture signatures;
  CleaningFixture home;
  const auto& h = *home;
  h.folder("Temp");
  ScopedEnv env_home("HOME", h.str());
  ScopedEnv temp("TEMP", (h.path() / "Temp").string());
  ScopedEnv roaming("APPDATA", (h.path() / "Roaming").string());
  ScopedEnv local("LOCALAPPDATA", (h.path() / "Local").string());
  ScopedEnv cache("XDG_CACHE_HOME", (h.path() / "Local").string());
  ScopedEnv config("XDG_CONFIG_HOME", (h.path() / "config").string());
  ScopedEnv data("XDG_DATA_HOME", (h.path() / "data").string());
  ScopedEnv state("XDG_STATE_HOME", (h.path() / "state").string());
  h.write("Temp/a.tmp", "123");
  h.write("Local/app/cache/b.cache", "4567");
  h.write("junk/old.tmp", "12");
  // The fixture definitions, without the temporary files (they would read /var/tmp).
  testing::ScopedCleaners cleaners({"temporary_files.json"});
  h.write(".xsession-errors", "12345");
  const std::string eicar = h.write("scan/eicar.com", testing::eicar_text()).string();
  h.write("scan/plain.txt", "hello");
  const std::string doomed = h.write("files/doomed.txt", "12345").string();
  const std::string trashed = h.write("files/trashed.txt", "123456").string();
  const std::string moved = h.write("files/moved.txt", "1234567").string();
  const std::string moved2 = h.write("files/moved2.txt", "12").string();
  const std::string twin_kept = h.write("dup/a.txt", "twin").string();
  const std::string twin_gone = h.write("dup/b.txt", "twin").string();
  // A deletion frees what the file held on disk, not its length.
  struct stat doomed_facts {};
  ASSERT_EQ(stat(doomed.c_str(), &doomed_facts), 0);
  const std::string doomed_blocks = std::to_string(doomed_facts.st_blocks * 512);
  const std::string missing = h.str() + "/missing";
  const std::string scan_root = (h.path() / "scan").string();

  const auto table = command_table("window");
  auto row = [&table](std::string_view name) -> const Command* {
    for (const Command& command : table)
      if (command.name == name) return &command;
    return nullptr;
  };
  NoEvents quiet;
  ASSERT_TRUE(run_command(*row("initialize_clamav_cmd"),
                          {{"databasePath", signatures.database_folder()}}, quiet)
                  .is_ok());
  Json quarantined;

  const std::vector<RecordedCall> calls{
      {"scan_for_cleaning_cmd", [] { return Json::object(); },
       "scan files=2 bytes=7 roots=desktop;"},
      {"clamav_scan_directory_cmd",
       [&] {
         return Json{{"rootPath", scan_root}, {"recursive", true}, {"maxFiles", 10}};
       },
       "scan files=2 bytes=73 roots=H/scan; ! Fixture.Eicar.UNOFFICIAL H/scan/eicar.com"},
      {"clamav_scan_file_cmd",
       [&] {
         return Json{{"path", eicar}};
       },
       "scan files=1 bytes=68 roots=H/scan/eicar.com; ! Fixture.Eicar.UNOFFICIAL H/scan/eicar.com"},
      {"scan_for_malware_cmd",
       [&] {
         return Json{{"rootPath", scan_root}, {"limit", 10}};
       },
       "scan files=0 bytes=0 roots=H/scan;"},
      {"scan_for_malware_with_progress_cmd",
       [&] {
         return Json{{"rootPath", scan_root}, {"limit", 10}};
       },
       "scan files=0 bytes=0 roots=H/scan;"},
      {"scan_for_junk_cmd",
       [&] {
         return Json{{"rootPath", h.str() + "/junk"}};
       },
       // The system's log folder is searched too: the figures are those of the answer.
       "scan files=JUNK roots=H/junk;"},
      {"delete_files_cmd",
       [&] {
         return Json{{"paths", Json::array({doomed, missing})}};
       },
       "delete files=1 bytes=" + doomed_blocks +
           " roots= | delete done H/files/doomed.txt | delete failed H/missing"},
      {"move_to_trash_cmd",
       [&] {
         return Json{{"paths", Json::array({trashed})}};
       },
       "trash files=1 bytes=6 roots= | trash done H/files/trashed.txt"},
      {"resolve_duplicates_cmd",
       [] {
         return Json{{"groups", Json::array()}};
       },
       "delete files=0 bytes=0 roots="},
      // Duplicates moved to the Trash alone are a Trash move, not a deletion.
      {"resolve_duplicates_cmd",
       [&] {
         return Json{{"groups", Json::array({Json{{"files", Json::array({twin_gone})},
                                                  {"keep", Json::array({twin_kept})},
                                                  {"action", "trash"}}})}};
       },
       "trash files=1 bytes=4 roots= | trash done H/dup/b.txt"},
      {"quarantine_files_cmd",
       [&] {
         return Json{{"paths", Json::array({moved, moved2, missing})},
                     {"reasons", Json::array({"Test.A", "Test.B", "Test.C"})}};
       },
       "quarantine files=2 bytes=9 roots= | quarantine done H/files/moved.txt | quarantine done "
       "H/files/moved2.txt | quarantine failed H/missing ! Test.A H/files/moved.txt ! Test.B "
       "H/files/moved2.txt"},
      {"restore_quarantined_cmd",
       [&] {
         return Json{{"id", quarantined[0]["id"]}};
       },
       "restore files=1 bytes=0 roots=ID; | restore done H/files/moved.txt"},
      {"delete_quarantined_cmd",
       [&] {
         return Json{{"ids", Json::array({quarantined[1]["id"], "nope"})}};
       },
       "delete files=1 bytes=0 roots= | delete done ID | delete failed nope"},
      {"allow_detection_cmd",
       [&] {
         return Json{{"path", eicar}, {"name", "Eicar-Test"}};
       },
       "allow files=1 bytes=68 roots=H/scan/eicar.com; | allow done H/scan/eicar.com ! Eicar-Test "
       "H/scan/eicar.com"},
      {"clean_category_cmd",
       [] {
         return Json{{"category", "temp"}};
       },
       "clean files=1 bytes=3 roots=temp;"},
      {"clean_cleaners_cmd",
       [] {
         return Json{{"ids", Json::array({"desktop.session_errors"})}};
       },
       "clean files=1 bytes=5 roots=desktop.session_errors;"},
      {"clean_temp_files_cmd", [] { return Json::object(); },
       "clean files=0 bytes=0 roots=clean_temp_files;"},
      {"clean_browser_cache_cmd", [] { return Json::object(); },
       "clean files=0 bytes=0 roots=clean_browser_cache;"},
      {"clean_log_files_cmd", [] { return Json::object(); },
       "clean files=0 bytes=0 roots=clean_log_files;"},
      {"clean_app_cache_cmd", [] { return Json::object(); },
       "clean files=1 bytes=4 roots=clean_app_cache;"},
      // An unknown job: nothing runs as the administrator here, and the refusal is recorded.
      {"clean_system_job_cmd",
       [] {
         return Json{{"job", "nothing"}};
       },
       "clean files=0 bytes=0 roots= E Tâche système inconnue : nothing"},
  };

  std::set<std::string> called;
  for (const RecordedCall& call : calls) {
    SCOPED_TRACE(call.command);
    const Command* command = row(call.command);
    ASSERT_NE(command, nullptr);
    const std::size_t before = read_history().size();
    const Answer answer = run_command(*command, call.args(), quiet);
    if (call.command == "quarantine_files_cmd") quarantined = answer.value()["quarantined"];
    const auto records = read_history();
    ASSERT_EQ(records.size(), before + 1);
    const bool trash_move = call.expected.starts_with("trash ");
    EXPECT_EQ(records.back().kind,
              trash_move ? std::string_view("trash") : history_kind_key(command->history));
    EXPECT_EQ(records.back().command, call.command);
    EXPECT_EQ(records.back().who, "window");
    EXPECT_FALSE(records.back().started.empty());
    std::string expected = call.expected;
    if (const auto at = expected.find("JUNK"); at != std::string::npos) {
      expected.replace(at, 4,
                       std::to_string(answer.value()["junk_files"].size()) +
                           " bytes=" + json_text(answer.value()["total_junk_size"]));
    }
    EXPECT_EQ(summary(records.back(), h.str()), expected);
    called.insert(call.command);
  }
  for (const Command& command : table) {
    EXPECT_EQ(command.history != HistoryKind::None, called.contains(command.name))
        << command.name << " has a history kind but no call here, or a call but no kind";
  }
  // The signature scan loaded the process-wide engine, which lives as long as the process: it is
  // freed here so the leak checker finds none left.
  EngineState& engine = process_engine_state();
  if (auto lock = lock_for_writing(engine)) unload_engine(engine);
}

// A call that fails keeps its error and the roots it named, and nothing else.
TEST(RecordedRows, AFailedCallRecordsItsErrorAlone) {
  TempFolder state;
  ScopedEnv state_env("XDG_STATE_HOME", state.str());
  TempFolder data;
  ScopedEnv data_env("XDG_DATA_HOME", data.str());
  const auto table = command_table("command line");
  NoEvents quiet;
  for (const Command& command : table) {
    if (command.name != "restore_quarantined_cmd") continue;
    EXPECT_FALSE(run_command(command, {{"id", "nope"}}, quiet).is_ok());
  }
  const auto records = read_history();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, "restore");
  EXPECT_EQ(records[0].who, "command line");
  EXPECT_EQ(records[0].roots, std::vector<std::string>{"nope"});
  EXPECT_EQ(records[0].files, 0u);
  EXPECT_TRUE(records[0].actions.empty());
  ASSERT_EQ(records[0].errors.size(), 1u);
  EXPECT_FALSE(records[0].errors[0].empty());
}

}  // namespace
}  // namespace brivantor
