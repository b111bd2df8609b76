#include <gtest/gtest.h>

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
                                       {"error", "Fichier trop volumineux (> 100 MB)"}},
                                  tally);
  ASSERT_EQ(infected.size(), 1u);
  EXPECT_EQ(infected[0].text, "/x/e.com: Eicar FOUND");
  EXPECT_FALSE(infected[0].to_stderr);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].text, "/x/a: Permission denied ERROR");
  EXPECT_TRUE(failed[0].to_stderr);
  EXPECT_EQ(large[0].text, "/x/big: Fichier trop volumineux (> 100 MB) SKIPPED");
  EXPECT_EQ(tally.infected, 1u);
  EXPECT_EQ(tally.errors, 1u);
  EXPECT_EQ(tally.skipped, 1u);
  EXPECT_EQ(tally.scanned(), 3u);
  EXPECT_EQ(scan_exit_code(tally), 1);
  EXPECT_EQ(scan_exit_code(ScanTally{3, 0, 1, 0}), 2);
  EXPECT_EQ(scan_exit_code(ScanTally{3, 0, 0, 2}), 0);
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

}  // namespace
}  // namespace brivantor::cli
