#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/first_frame_report.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FirstFrameRequest, OnlyAVariableWithAValueAsksAndOnlyOneQuits) {
  EXPECT_FALSE(first_frame_request(nullptr, "1"));
  EXPECT_FALSE(first_frame_request("", "1"));
  struct Case {
    const char* quit;
    bool quits;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"yes", false},
                        Case{"1", true}}) {
    const auto request = first_frame_request("stderr", c.quit);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, "stderr");
    EXPECT_EQ(request->quit, c.quits) << (c.quit ? c.quit : "(unset)");
  }
}

TEST(FirstFrameAge, CountsFromTheStartTicksAfterTheCommandName) {
  // Fields 3 to 21 then the start time, 250 ticks at 100 ticks a second: 2.5 s after boot.
  const std::string fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 250 999 1000";
  struct Case {
    std::string stat;
    std::optional<double> ms;
  };
  const Case cases[] = {
      {"4242 (brivantor)" + fields, 500.0},
      // A name holding spaces, parentheses and digits is skipped whole.
      {"4242 (a) 1 2 (b 7)" + fields, 500.0},
      {"4242 (brivantor) S 1 2 3", std::nullopt},
      {"4242 brivantor" + fields, std::nullopt},
      {"4242 (brivantor) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 2x0 9", std::nullopt},
      {"4242 (brivantor) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 99999999999999999999999 9",
       std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ms_since_start(c.stat, 3000.0, 100), c.ms) << c.stat;
  }
  EXPECT_FALSE(ms_since_start("4242 (brivantor)" + fields, 3000.0, 0));
}

TEST(FirstFrameLine, NamesTheAgeAndTheWallClock) {
  EXPECT_EQ(first_frame_line(612.4, 1765678901234.56),
            "first frame with the dashboard's figures: 612 ms after process start "
            "(epoch 1765678901234.6 ms)\n");
  EXPECT_EQ(first_frame_line(std::nullopt, 1000.0),
            "first frame with the dashboard's figures: at epoch 1000.0 ms (process start "
            "unknown)\n");
}

TEST(FirstFrameFile, AppendsToARegularOrNewFileAndNeverWritesThroughALink) {
  testing::TempFolder folder;
  const auto fresh = folder.path() / "first-frame.log";
  EXPECT_TRUE(write_first_frame_line({fresh.string(), false}));
  EXPECT_TRUE(write_first_frame_line({fresh.string(), false}));
  const std::string text = read_text(fresh);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.rfind("first frame with the dashboard's figures: ", 0), 0u);
  EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::others_all,
            std::filesystem::perms::none);

  const auto victim = folder.write("victim.txt", "keep");
  const auto link = folder.path() / "link.log";
  std::filesystem::create_symlink(victim, link);
  EXPECT_FALSE(write_first_frame_line({link.string(), false}));
  EXPECT_EQ(read_text(victim), "keep");

  EXPECT_FALSE(write_first_frame_line({folder.str(), false}));
  EXPECT_FALSE(write_first_frame_line({(folder.path() / "missing" / "x.log").string(), false}));
}

}  // namespace
}  // namespace brivantor
