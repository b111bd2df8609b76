#include <gtest/gtest.h>

#include <algorithm>

#include "cli/map_command.h"
#include "cli/quarantine_command.h"
#include "cli/scan_report.h"
#include "cli/text_table.h"

namespace brivantor::cli {
namespace {

TEST(CliText, HumanSizes) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},           {1023, "1023 B"},         {1024, "1 KB"},
      {1536, "1.5 KB"},     {150000000, "143.05 MB"}, {1099511627776ULL * 5000, "5000 TB"},
      {1048575, "1024 KB"},  // rounding up to 1024.00 does not move to the next unit
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(human_size(bytes), text) << bytes;
}

TEST(CliText, CutKeepsTheEndAndWholeCodePoints) {
  EXPECT_EQ(cut_left("/home/user/file.zip", 40), "/home/user/file.zip");
  EXPECT_EQ(cut_left("/home/user/file.zip", 12), ".../file.zip");
  EXPECT_EQ(cut_left("/home/user/file.zip", 3), "...");
  EXPECT_EQ(cut_left("/home/user/file.zip", 0), "");
  // "é" is two bytes: the cut counts it once and never halves it.
  EXPECT_EQ(cut_left("/dossier/été.txt", 10), "...été.txt");
  EXPECT_EQ(display_width("été"), 3u);
}

TEST(CliText, TableAlignsByCodePoints) {
  const auto lines = aligned_table({"SIZE", "PATH"}, {{"1 KB", "/é"}, {"100 MB", "/a"}},
                                   {Align::Right, Align::Left});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "  SIZE  PATH");
  EXPECT_EQ(lines[1], "  1 KB  /é");
  EXPECT_EQ(lines[2], "100 MB  /a");
}

TEST(CliText, ControlCharactersNeverReachTheTerminal) {
  EXPECT_EQ(printable("a\nb\x1b[2J\x7f"
                      "c"),
            "a?b?[2J?c");
  // C1 controls too: U+009B is a terminal's one-byte ESC [.
  EXPECT_EQ(printable("x\xc2\x9b"
                      "2J\xc2\x80\xc2\x9f|\xc2\xa0é"),
            "x?2J??|\xc2\xa0é");
  // U+0080 to U+009F, C1 controls: U+009B opens a sequence as ESC [ does.
  EXPECT_EQ(printable("x\xc2\x9b"
                      "2Jy\xc2\x80\xc2\x9f"),
            "x?2Jy??");
  // Their neighbours and a cut sequence stay as they are.
  EXPECT_EQ(printable("\xc2\xa0\xc3\xa9\xc2"), "\xc2\xa0\xc3\xa9\xc2");
}

TEST(ScanReport, RecordsAreCountedByOutcome) {
  ScanTally tally;
  tally.handled = 5;
  const auto infected = record_lines(
      Json{
          {"path", "/x/e.com"}, {"is_infected", true}, {"virus_name", "Eicar"}, {"error", nullptr}},
      tally);
  const auto failed = record_lines(Json{{"path", "/x/a"},
                                        {"is_infected", false},
                                        {"virus_name", nullptr},
                                        {"error", "Permission denied"}},
                                   tally);
  const auto large = record_lines(Json{{"path", "/x/big"},
                                       {"is_infected", false},
                                       {"virus_name", nullptr},
                                       {"error", "Fichier trop volumineux (> 100 MB)"},
                                       {"error_code", "too_large"},
                                       {"error_details", {"100"}}},
                                  tally);
  // The code decides, not the words: the same text without it is an error.
  const auto uncoded = record_lines(Json{{"path", "/x/big2"},
                                         {"is_infected", false},
                                         {"virus_name", nullptr},
                                         {"error", "Fichier trop volumineux (> 100 MB)"}},
                                    tally);
  ASSERT_EQ(infected.size(), 1u);
  EXPECT_EQ(infected[0].text, "/x/e.com: Eicar FOUND");
  EXPECT_FALSE(infected[0].to_stderr);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].text, "/x/a: Permission denied ERROR");
  EXPECT_TRUE(failed[0].to_stderr);
  ASSERT_EQ(large.size(), 1u);
  EXPECT_TRUE(large[0].text.starts_with("/x/big: ")) << large[0].text;
  EXPECT_TRUE(large[0].text.ends_with("(> 100 MB) SKIPPED")) << large[0].text;
  ASSERT_EQ(uncoded.size(), 1u);
  EXPECT_TRUE(uncoded[0].text.ends_with(" ERROR")) << uncoded[0].text;
  EXPECT_EQ(tally.infected, 1u);
  EXPECT_EQ(tally.errors, 2u);
  EXPECT_EQ(tally.skipped, 1u);
  EXPECT_EQ(tally.scanned(), 2u);
}

// A stopped scan never says "clean": 1 when it found something, 130 (interrupted) otherwise.
TEST(ScanReport, ExitCodeTellsWhatWasFoundAndWhetherTheScanWasStopped) {
  struct Case {
    ScanTally tally;
    bool cancelled;
    int code;
  };
  const Case cases[] = {
      {{3, 1, 1, 0}, false, 1},  {{3, 0, 1, 0}, false, 2},  {{3, 0, 0, 2}, false, 0},
      {{3, 1, 0, 0}, true, 1},   {{3, 0, 0, 0}, true, 130}, {{3, 0, 1, 0}, true, 130},
      {{0, 0, 0, 0}, true, 130},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scan_exit_code(c.tally, c.cancelled), c.code)
        << c.tally.infected << " " << c.tally.errors << " " << c.cancelled;
  }
  // Stopped at the file bound: what was not looked at is no clean verdict.
  EXPECT_EQ(scan_exit_code({3, 0, 0, 0}, false, true), 2);
  EXPECT_EQ(scan_exit_code({3, 1, 0, 0}, false, true), 1);
  EXPECT_EQ(scan_exit_code({3, 0, 0, 0}, true, true), 130);
}

TEST(ScanReport, CountsAreGroupedAsEachLanguageWritesThem) {
  struct Case {
    std::uint64_t count;
    const char* english;
    const char* french;
  };
  const Case cases[] = {{0, "0", "0"},
                        {999, "999", "999"},
                        {1000, "1,000", "1 000"},
                        {20000, "20,000", "20 000"},
                        {1234567, "1,234,567", "1 234 567"}};
  for (const auto& c : cases) {
    EXPECT_EQ(grouped_count(c.count, Language::English), c.english);
    EXPECT_EQ(grouped_count(c.count, Language::French), c.french);
  }
}

TEST(ScanReport, SummaryCountsTheFoldersLeftForDepth) {
  ScanSummary summary;
  summary.tally.handled = 2;
  const auto plain = summary_lines(summary);
  EXPECT_EQ(std::count_if(plain.begin(), plain.end(),
                          [](const std::string& line) { return line.starts_with("Folders"); }),
            0);
  summary.folders_too_deep = 3;
  const auto deep = summary_lines(summary);
  EXPECT_NE(std::find(deep.begin(), deep.end(), "Folders not entered (too deep): 3"), deep.end());
}

TEST(ScanReport, ProgressLineFitsTheWidth) {
  const Json progress{{"current_file", "/home/user/Downloads/setup.exe"},
                      {"files_scanned", 50},
                      {"files_total", 200},
                      {"threats_found", 0},
                      {"percentage", 25.0}};
  EXPECT_EQ(progress_line(progress, 80), "50/200  25% /home/user/Downloads/setup.exe");
  EXPECT_EQ(progress_line(progress, 24), "50/200  25% ...setup.exe");
  EXPECT_EQ(progress_line(progress, 5), "50/20");
  EXPECT_EQ(progress_line(Json{{"percentage", nullptr}}, 80), "0/0   0% ");
}

TEST(MapRows, PathsJoinUnderAnyRootAndTheRestIsNamed) {
  const Json children =
      Json::array({Json{{"name", "usr"}, {"kind", "folder"}, {"size", 4096}, {"files", 3}},
                   Json{{"name", "a\x1b[2Jb"}, {"kind", "file"}, {"size", 10}, {"files", 1}},
                   Json{{"name", "…"}, {"kind", "rest"}, {"size", 5}, {"files", 7}}});
  const struct {
    const char* root;
    const char* usr;
  } cases[] = {{"/", "/usr"}, {"/home/me", "/home/me/usr"}};
  for (const auto& c : cases) {
    const Json answer{
        {"root_path", c.root},
        {"tree", {{"name", c.root}, {"size", 4111}, {"files", 11}, {"children", children}}}};
    const std::vector<std::vector<std::string>> expected = {
        {"4.01 KB", "11", c.root},
        {"4 KB", "3", c.usr},
        {"10 B", "1", std::string(c.usr).substr(0, std::string(c.usr).size() - 3) + "a?[2Jb"},
        {"5 B", "7", "(the other entries)"}};
    EXPECT_EQ(map_rows(answer), expected) << c.root;
  }
  // A tree without children (an empty folder) is the folder's row alone.
  EXPECT_EQ(map_rows(Json{{"root_path", "/e"}, {"tree", {{"size", 0}, {"files", 0}}}}).size(), 1u);
}

TEST(QuarantineFinds, OnlyInfectedFilesAreSetAside) {
  const Json records = Json::array(
      {Json{{"path", "/a"}, {"is_infected", true}, {"virus_name", "Eicar"}, {"error", nullptr}},
       Json{{"path", "/b"}, {"is_infected", false}, {"virus_name", nullptr}, {"error", "denied"}},
       Json{{"path", "/c"}, {"is_infected", false}, {"virus_name", nullptr}, {"error", nullptr}},
       Json{{"path", "/d"}, {"is_infected", true}, {"virus_name", nullptr}, {"error", nullptr}}});
  const Finds finds = infected_in(records);
  EXPECT_EQ(finds.paths, (std::vector<std::string>{"/a", "/d"}));
  EXPECT_EQ(finds.reasons, (std::vector<std::string>{"Eicar", "Unknown"}));
}

}  // namespace
}  // namespace brivantor::cli
