#include "core/env_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

using testing::ConsoleCapture;
using testing::ScopedEnv;
using testing::TempFolder;

TEST(EnvFileParse, ReadsAssignmentsAndStopsAtTheFirstBadLine) {
  const auto content = parse_env_text(
      "# comment\n"
      "\n"
      "PLAIN=value\n"
      "export EXPORTED=yes\n"
      "SINGLE='a # not a comment'\n"
      "DOUBLE=\"line\\nbreak\"\r\n"
      "TRAILING=v # comment\n"
      "EMPTY=\n"
      "this line is not an assignment\n"
      "AFTER=never\n");
  const std::vector<Assignment> expected = {
      {"PLAIN", "value"},        {"EXPORTED", "yes"}, {"SINGLE", "a # not a comment"},
      {"DOUBLE", "line\nbreak"}, {"TRAILING", "v"},   {"EMPTY", ""}};
  EXPECT_EQ(content.assignments, expected);
  EXPECT_FALSE(content.complete);
}

TEST(EnvFileParse, RejectsUnclosedQuotes) {
  const auto content = parse_env_text("A=1\nB=2\nC=\"open\nD=4\n");
  EXPECT_EQ(content.assignments, (std::vector<Assignment>{{"A", "1"}, {"B", "2"}}));
  EXPECT_FALSE(content.complete);
}

class LoadEnvFile : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_;
};

TEST_F(LoadEnvFile, FindsTheFileInAParentAndNeverReplacesSetVariables) {
  TempFolder tree;
  tree.write(".env", "BRIVANTOR_T_NEW=from-file\nBRIVANTOR_T_SET=from-file\n");
  std::filesystem::current_path(tree.folder("work/deeper"));
  ScopedEnv already("BRIVANTOR_T_SET", "from-process");
  unsetenv("BRIVANTOR_T_NEW");
  ConsoleCapture console;

  load_env_file();

  EXPECT_STREQ(std::getenv("BRIVANTOR_T_NEW"), "from-file");
  EXPECT_STREQ(std::getenv("BRIVANTOR_T_SET"), "from-process");
  EXPECT_EQ(console.lines(), std::vector<std::string>{"✓ Environment variables loaded from .env"});
  unsetenv("BRIVANTOR_T_NEW");
}

TEST_F(LoadEnvFile, KeepsAssignmentsBeforeABadThirdLineSilently) {
  TempFolder tree;
  tree.write(".env", "BRIVANTOR_T_ONE=1\nBRIVANTOR_T_TWO=2\n=broken\nBRIVANTOR_T_FOUR=4\n");
  std::filesystem::current_path(tree.path());
  ConsoleCapture console;

  load_env_file();

  EXPECT_STREQ(std::getenv("BRIVANTOR_T_ONE"), "1");
  EXPECT_STREQ(std::getenv("BRIVANTOR_T_TWO"), "2");
  EXPECT_EQ(std::getenv("BRIVANTOR_T_FOUR"), nullptr);
  EXPECT_TRUE(console.lines().empty());
  unsetenv("BRIVANTOR_T_ONE");
  unsetenv("BRIVANTOR_T_TWO");
}

TEST(FindEnvFile, IgnoresFoldersNamedDotEnv) {
  TempFolder tree;
  tree.folder("a/.env");
  tree.write(".env", "X=1\n");
  EXPECT_EQ(find_env_file(tree.path() / "a"), tree.path() / ".env");
}

}  // namespace
}  // namespace brivantor
