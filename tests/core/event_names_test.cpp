#include "core/event_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace brivantor {
namespace {

// The page's table, key -> name, as ui/src/frame/events.js writes it ("  key: 'name',").
std::map<std::string, std::string> page_events() {
  const std::string text = testing::read_text(std::filesystem::path(BRIVANTOR_TEST_SUPPORT) /
                                              "../../ui/src/frame/events.js");
  std::map<std::string, std::string> table;
  const std::regex entry(R"(^\s*(\w+): '([^']*)',?\s*$)");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, entry)) table[match[1]] = match[2];
  }
  return table;
}

// A name the page listens for that the core never sends would leave its screen waiting.
TEST(EventNames, ThePagesTableIsTheCores) {
  std::map<std::string, std::string> core;
  for (const events::EventName& event : events::kEventNames)
    core[std::string(event.page_key)] = std::string(event.name);
  const auto page = page_events();
  EXPECT_FALSE(page.empty());
  EXPECT_EQ(page, core);
}

}  // namespace
}  // namespace brivantor
