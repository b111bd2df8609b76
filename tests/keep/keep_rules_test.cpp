#include "fs/keep_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivantor {
namespace {

struct Case {
  const char* pattern;
  const char* path;
  bool kept;
};

TEST(KeepRules, KeepsWhatAPatternNamesAndEverythingBelowIt) {
  const std::vector<Case> cases = {
      {"/home/u/Projects", "/home/u/Projects", true},
      {"/home/u/Projects", "/home/u/Projects/a/b.txt", true},
      {"/home/u/Projects/", "/home/u/Projects/a", true},
      {"/home/u/Projects", "/home/u/ProjectsOld/a", false},  // a name, not a text prefix
      {"/home/u/Projects", "/home/u", false},
      {"/home/u/Projects/**/build/cache", "/home/u/Projects/build/cache", true},
      {"/home/u/Projects/**/build/cache", "/home/u/Projects/a/b/build/cache/x.o", true},
      {"/home/u/Projects/**/build/cache", "/home/u/Projects/a/build/other", false},
      {"/home/u/*.iso", "/home/u/debian.iso", true},
      {"/home/u/*.iso", "/home/u/debian.iso.part", false},
      {"/home/u/?.txt", "/home/u/a.txt", true},
      {"/home/u/?.txt", "/home/u/ab.txt", false},
      {"/tmp/**", "/tmp/x/y", true},
      {"/", "/anything/at/all", true},
      {"relative/path", "/relative/path", false},  // relative patterns name nothing
      {"/home/u/a\xff", "/home/u/a\xff/x", true},  // names as the system's bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepRules({c.pattern}).keeps(c.path), c.kept) << c.pattern << " vs " << c.path;
  }
}

TEST(KeepRules, ManyAnyFolderNamesStayFastOnDeepPaths) {
  std::string pattern;
  for (int i = 0; i < 200; ++i) pattern += "/**";
  pattern += "/never";
  std::string path;
  for (int i = 0; i < 2000; ++i) path += "/d";
  EXPECT_FALSE(KeepRules({pattern}).keeps(path));
  EXPECT_TRUE(KeepRules({pattern}).keeps(path + "/never/x"));
}

TEST(KeepRules, NameWildcards) {
  EXPECT_TRUE(keep_name_matches("*", ""));
  EXPECT_TRUE(keep_name_matches("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(keep_name_matches("a*b*c", "aXXbYY"));
  EXPECT_TRUE(keep_name_matches("*.tar.*", "x.tar.gz"));
  EXPECT_FALSE(keep_name_matches("x", "X"));
}

}  // namespace
}  // namespace brivantor
