#include "env_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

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

TEST(EnvFileParse, HandlesByteOrderMarksCarriageReturnsNulsAndFloods) {
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += "V" + std::to_string(i) + "=x\n";
  struct Case {
    std::string text;
    std::vector<Assignment> expected;
    bool complete;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF"
       "A=1\nB=2\n",
       {{"A", "1"}, {"B", "2"}},
       true},
      // A lone carriage return ends the line: B is an assignment of its own, not part of A.
      {"A=1\rB=2\r\nC=3", {{"A", "1"}, {"B", "2"}, {"C", "3"}}, true},
      {"A=\"x\rB=2\"\n", {}, false},
      {std::string("A=1\nB=2\0C=3\nD=4\n", 16), {{"A", "1"}}, false},
      {std::string("A=1\n\0\n", 6), {{"A", "1"}}, false},
  };
  for (const Case& c : cases) {
    const auto content = parse_env_text(c.text);
    EXPECT_EQ(content.assignments, c.expected) << c.text;
    EXPECT_EQ(content.complete, c.complete) << c.text;
  }
  const auto flooded = parse_env_text(flood);
  EXPECT_EQ(flooded.assignments.size(), 4096u);
  EXPECT_FALSE(flooded.complete);
}

TEST(EnvFileParse, RejectsUnclosedQuotes) {
  const auto content = parse_env_text("A=1\nB=2\nC=\"open\nD=4\n");
  EXPECT_EQ(content.assignments, (std::vector<Assignment>{{"A", "1"}, {"B", "2"}}));
  EXPECT_FALSE(content.complete);
}

// Writes a .env that only its owner may write, as a user's own settings file is.
std::filesystem::path write_env(const TempFolder& tree, const std::string& relative,
                                const std::string& content) {
  const auto path = tree.write(relative, content);
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return path;
}

class LoadEnvFile : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_;
};

TEST_F(LoadEnvFile, FindsTheFileInAParentAndNeverReplacesSetVariables) {
  TempFolder tree;
  write_env(tree, ".env", "BRIVANTOR_T_NEW=from-file\nBRIVANTOR_T_SET=from-file\n");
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
  write_env(tree, ".env", "BRIVANTOR_T_ONE=1\nBRIVANTOR_T_TWO=2\n=broken\nBRIVANTOR_T_FOUR=4\n");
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

TEST_F(LoadEnvFile, SkipsAFileOthersMayWriteOrOwnWithAWarning) {
  struct Case {
    const char* name;
    std::filesystem::perms perms;
    bool other_owner;
  };
  using P = std::filesystem::perms;
  const Case cases[] = {
      {"world-writable", P::owner_read | P::owner_write | P::others_write | P::others_read, false},
      {"group-writable", P::owner_read | P::owner_write | P::group_write, false},
      {"another user's", P::owner_read | P::owner_write | P::others_read, true},
  };
  for (const Case& c : cases) {
    if (c.other_owner && ::geteuid() != 0) {
      std::cout << "skipped " << c.name << ": only root can give a file to another user\n";
      continue;
    }
    TempFolder tree;
    const auto planted = tree.write("project/.env", "BRIVANTOR_T_PLANTED=/home/victim\n");
    std::filesystem::permissions(planted, c.perms);
    if (c.other_owner) {
      ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }
    std::filesystem::current_path(tree.folder("project"));
    unsetenv("BRIVANTOR_T_PLANTED");
    ConsoleCapture console;

    load_env_file();

    EXPECT_EQ(std::getenv("BRIVANTOR_T_PLANTED"), nullptr) << c.name;
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"⚠ Ignoring " + planted.string() +
                                       ": owned by another user or writable by others"})
        << c.name;
  }
}

TEST(FindEnvFile, NeverFollowsALinkNamedDotEnv) {
  TempFolder tree;
  write_env(tree, "elsewhere/settings", "BRIVANTOR_T_LINKED=1\n");
  write_env(tree, ".env", "BRIVANTOR_T_PARENT=1\n");
  tree.folder("work");
  std::filesystem::create_symlink(tree.path() / "elsewhere/settings", tree.path() / "work/.env");
  EXPECT_EQ(find_env_file(tree.path() / "work"), tree.path() / ".env");
}

TEST(FindEnvFile, IgnoresFoldersNamedDotEnv) {
  TempFolder tree;
  tree.folder("a/.env");
  tree.write(".env", "X=1\n");
  EXPECT_EQ(find_env_file(tree.path() / "a"), tree.path() / ".env");
}

}  // namespace
}  // namespace brivantor
