// One row of the cleaning table makes a category: its scan, its clean and the keys that front
// ends offer all come from that row.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "commands/cleaner/cleaner.h"
#include "commands/command_table.h"
#include "support/cleaning_fixture.h"
#include "support/console_capture.h"

namespace brivantor {
namespace {

using testing::CategoryEnvironment;
using testing::CleaningFixture;
using testing::ConsoleCapture;

const Command& command_named(const std::vector<Command>& table, const std::string& name) {
  const auto row = std::find_if(table.begin(), table.end(),
                                [&](const Command& command) { return command.name == name; });
  EXPECT_NE(row, table.end()) << name;
  return *row;
}

TEST(CleaningCategories, TheCleanCommandOffersTheKeysTheScanAnswersWith) {
  CleaningFixture home;
  CategoryEnvironment environment(*home);
  ConsoleCapture console;
  NoEvents window;
  const auto table = command_table();
  std::vector<std::string> scanned;
  const Json scan = scan_for_cleaning(window);
  for (const Json& category : scan["categories"]) scanned.push_back(category["category"]);
  EXPECT_EQ(command_named(table, "clean_category_cmd").args.at(0).choices, scanned);
}

// The front ends read the rows, not lists of their own: each names a screen the page has and a
// title for the page to show; the Browser screen's clean takes exactly the browser group.
TEST(CleaningCategories, TheListedRowsNameTheirScreensAndTexts) {
  NoEvents window;
  const auto table = command_table();
  const Answer answer =
      run_command(command_named(table, "list_cleaning_categories_cmd"), Json::object(), window);
  ASSERT_TRUE(answer.is_ok());
  std::vector<std::string> listed;
  std::vector<std::string> browser_screen;
  for (const Json& row : answer.value()) {
    listed.push_back(row["category"]);
    EXPECT_FALSE(row["groups"].empty()) << row;
    for (const Json& group : row["groups"]) {
      EXPECT_TRUE(group == "system" || group == "browser") << row;
      if (group == "browser") browser_screen.push_back(row["category"]);
    }
    EXPECT_EQ(row["title_key"], "categories." + row["category"].get<std::string>());
  }
  EXPECT_EQ(listed, cleaning::category_keys());
  EXPECT_EQ(browser_screen, (std::vector<std::string>{"browser", "cache"}));
}

TEST(CleaningCategories, ACategoryIsCleanedByItsKeyAndAnUnknownKeyIsRefused) {
  CleaningFixture home;
  CategoryEnvironment environment(*home);
  home->write("AppData/Local/Temp/old.tmp", std::string(100, 'x'));
  home->write("AppData/Roaming/tool/data.cache", std::string(10, 'x'));
  ConsoleCapture console;
  NoEvents window;
  const auto table = command_table();
  const Command& clean = command_named(table, "clean_category_cmd");

  const Answer refused = run_command(clean, Json{{"category", "nonsense"}}, window);
  ASSERT_FALSE(refused.is_ok());
  EXPECT_EQ(refused.error(),
            "invalid args `category` for command `clean_category_cmd`: invalid value: string "
            "\"nonsense\", expected one of temp, browser, logs, cache");

  const Answer cleaned = run_command(clean, Json{{"category", "temp"}}, window);
  ASSERT_TRUE(cleaned.is_ok()) << cleaned.error();
  EXPECT_EQ(cleaned.value()["operation"], "clean_temp_files");
  EXPECT_EQ(cleaned.value()["files_deleted"], 1);
  EXPECT_EQ(cleaned.value()["space_freed"], 100);
  EXPECT_FALSE(std::filesystem::exists(home->path() / "AppData/Local/Temp/old.tmp"));
  EXPECT_TRUE(std::filesystem::exists(home->path() / "AppData/Roaming/tool/data.cache"));
}

}  // namespace
}  // namespace brivantor
