#include "system_helper/rules.h"

#include <gtest/gtest.h>

namespace brivantor::system_helper {
namespace {

TEST(SystemHelperRules, RotatedLogsAreTakenAndLiveLogsAreNot) {
  const struct {
    const char* name;
    bool rotated;
  } cases[] = {
      {"syslog.1", true},      {"dpkg.log.12", true},    {"history.log.1.gz", true},
      {"kern.log.2.xz", true}, {"Xorg.0.log.old", true}, {"syslog", false},
      {"dpkg.log", false},     {"Xorg.0.log", false},    {"lastlog", false},
      {".1", false},           {"syslog.", false},       {".gz", false},
      {"btmp.1x", false},      {"weird.12345", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_rotated_log(c.name), c.rotated) << c.name;
}

TEST(SystemHelperRules, OnlyDebFilesArePackages) {
  EXPECT_TRUE(is_package_file("fixture_1.0_all.deb"));
  EXPECT_FALSE(is_package_file(".deb"));
  EXPECT_FALSE(is_package_file("lock"));
  EXPECT_FALSE(is_package_file("x.deb.part"));
}

TEST(SystemHelperRules, ADayIsTwentyFourHours) {
  EXPECT_TRUE(older_than_a_day(1000, 1000 + kDaySeconds));
  EXPECT_FALSE(older_than_a_day(1000, 1000 + kDaySeconds - 1));
}

TEST(SystemHelperRules, ArchivedJournalNamesAreReadAsJournaldWritesThem) {
  const auto archived = archived_journal(
      "system@0123456789abcdef0123456789abcdef-0000000000000010-0005af3107a40000.journal", 512);
  ASSERT_TRUE(archived);
  EXPECT_EQ(archived->seqnum_id, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(archived->seqnum, 16u);
  EXPECT_EQ(archived->realtime, 0x0005af3107a40000u);

  const auto dirty = archived_journal("user-1000@0005af3107a40000-0123456789abcdef.journal~", 1);
  ASSERT_TRUE(dirty);
  EXPECT_EQ(dirty->realtime, 0x0005af3107a40000u);
  EXPECT_TRUE(dirty->seqnum_id.empty());

  for (const char* active : {"system.journal", "user-1000.journal", "system@short.journal",
                             "@0123456789abcdef0123456789abcdef-0000000000000010-"
                             "0005af3107a4000g.journal",
                             "system@0123456789abcdef.journal~", "notes.txt"}) {
    EXPECT_FALSE(archived_journal(active, 1)) << active;
  }
}

ArchivedJournal journal(const char* name, std::uint64_t usage, std::uint64_t realtime,
                        std::uint64_t seqnum) {
  return {name, usage, realtime, "0123456789abcdef0123456789abcdef", seqnum};
}

std::vector<std::string> names(const std::vector<ArchivedJournal>& files) {
  std::vector<std::string> out;
  for (const auto& file : files) out.push_back(file.name);
  return out;
}

TEST(SystemHelperRules, VacuumRemovesOldestFirstUntilTheFolderFits) {
  // Listed out of order: the sequence numbers decide.
  const std::vector<ArchivedJournal> files{journal("b", 100, 20, 2), journal("c", 100, 30, 3),
                                           journal("a", 100, 10, 1)};
  // The active journal counts toward the bound, as journalctl counts it.
  EXPECT_EQ(names(journal_vacuum(files, 100, 250, 0)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(names(journal_vacuum(files, 0, 250, 0)), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(journal_vacuum(files, 0, 300, 0).empty());
  // By age: every file whose first entry is older than the bound.
  EXPECT_EQ(names(journal_vacuum(files, 0, 0, 25)), (std::vector<std::string>{"a", "b"}));
  // Both bounds: a file goes while either is broken.
  EXPECT_EQ(names(journal_vacuum(files, 0, 250, 15)), (std::vector<std::string>{"a"}));
  EXPECT_EQ(names(journal_vacuum(files, 0, 50, 15)), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SystemHelperRules, OnlyDisabledSnapRevisionsWithSoundNamesAreRemoved) {
  const char* listing =
      "Name      Version  Rev    Tracking       Publisher   Notes\n"
      "core      16-2.45  9665   latest/stable  canonical*  core,disabled\n"
      "core      16-2.46  9804   latest/stable  canonical*  core\n"
      "firefox   120.0    3358   latest/stable  mozilla*    disabled\n"
      "x;reboot  1        1      latest/stable  someone     disabled\n"
      "-rf       1        2      latest/stable  someone     disabled\n"
      "bad       1        12a    latest/stable  someone     disabled\n"
      "short     disabled\n";
  const auto revisions = disabled_snap_revisions(listing);
  ASSERT_EQ(revisions.size(), 2u);
  EXPECT_EQ(revisions[0].name, "core");
  EXPECT_EQ(revisions[0].revision, "9665");
  EXPECT_EQ(revisions[1].name, "firefox");
  EXPECT_EQ(revisions[1].revision, "3358");
}

TEST(SystemHelperRules, CountsAreDigitsWithinTheirBound) {
  EXPECT_EQ(parse_count("1048576", 1ULL << 40), 1048576u);
  for (const char* bad : {"", "-1", "1e6", "100M", " 1", "99999999999999999999"}) {
    EXPECT_FALSE(parse_count(bad, 1ULL << 40)) << bad;
  }
  EXPECT_FALSE(parse_count("11", 10));
}

}  // namespace
}  // namespace brivantor::system_helper
