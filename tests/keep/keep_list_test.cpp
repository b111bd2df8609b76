#include "commands/keep/keep_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "commands/analyzer/large_files.h"
#include "commands/cleaner/cleaner.h"
#include "commands/keep/keep_commands.h"
#include "commands/quarantine/quarantine.h"
#include "fs/walk_policy.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

class KeepList : public ::testing::Test {
 protected:
  fs::path keep_file() const { return config.path() / "brivantor/keep.json"; }
  void write_keep_file(const std::string& text,
                       fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(keep_file().parent_path());
    std::ofstream(keep_file()) << text;
    fs::permissions(keep_file(), perms);
  }

  TempFolder home;
  TempFolder config;
  ScopedEnv home_env{"HOME", home.str()};
  ScopedEnv config_env{"XDG_CONFIG_HOME", config.str()};
  TempFolder data;
  ScopedEnv data_env{"XDG_DATA_HOME", data.str()};
};

TEST_F(KeepList, SavedListIsTheUsersAloneAndReadBack) {
  ASSERT_TRUE(save_keep_list({"~/Projects/**/build/cache", "/srv/keep"}).ok());
  EXPECT_EQ(read_keep_list().entries,
            (std::vector<std::string>{"~/Projects/**/build/cache", "/srv/keep"}));
  EXPECT_EQ(fs::status(keep_file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(is_kept(home.str() + "/Projects/app/build/cache/x.o"));
  EXPECT_FALSE(is_kept(home.str() + "/Projects/app/src/x.c"));
}

TEST_F(KeepList, ADamagedFileKeepsTheLastGoodListNeverAnEmptyOne) {
  ASSERT_TRUE(save_keep_list({"/srv/keep"}).ok());
  write_keep_file("{\"keep\": [\"/srv/kee");
  const auto list = read_keep_list();
  EXPECT_EQ(list.entries, std::vector<std::string>{"/srv/keep"});
  ASSERT_TRUE(list.warning.has_value());
  EXPECT_NE(list.warning->find("damaged"), std::string::npos);

  // With no earlier list at all, nothing may be taken until the person saves a list again.
  fs::remove(config.path() / "brivantor/keep.last-good.json");
  const auto lost = read_keep_list();
  EXPECT_TRUE(lost.keep_everything);
  EXPECT_TRUE(keep_rules_of(lost).keeps("/home/anyone/file"));
}

TEST_F(KeepList, AMissingListIsStoodInForByItsLastSavedCopyAndSaysSo) {
  ASSERT_TRUE(save_keep_list({"/srv/keep"}).ok());
  fs::remove(keep_file());
  const Answer listed = get_keep_list();
  ASSERT_TRUE(listed.is_ok());
  EXPECT_EQ(listed.value()["entries"], Json::array({"/srv/keep"}));
  ASSERT_TRUE(listed.value()["warning"].is_string());
  EXPECT_NE(listed.value()["warning"].get<std::string>().find("missing"), std::string::npos);
  EXPECT_EQ(listed.value()["damaged"], false);
  EXPECT_TRUE(is_kept("/srv/keep/a"));

  // Neither file: no list was ever saved, and nothing is said.
  fs::remove(config.path() / "brivantor/keep.last-good.json");
  EXPECT_TRUE(get_keep_list().value()["warning"].is_null());
}

TEST_F(KeepList, ADamagedListRefusesChangesUntilResetWhichSetsItAside) {
  write_keep_file("{\"keep\": [\"/srv/kee");
  const Answer listed = get_keep_list();
  ASSERT_TRUE(listed.is_ok());
  EXPECT_EQ(listed.value()["damaged"], true);
  EXPECT_TRUE(keep_list_damaged());

  const Answer added = set_keep_list({"/srv/other"});
  ASSERT_FALSE(added.is_ok());
  EXPECT_NE(added.error().find("endommagée"), std::string::npos) << added.error();
  EXPECT_EQ(testing::read_text(keep_file()), "{\"keep\": [\"/srv/kee");

  const Answer reset = reset_keep_list_answer();
  ASSERT_TRUE(reset.is_ok()) << reset.error();
  EXPECT_EQ(reset.value()["was_damaged"], true);
  EXPECT_EQ(reset.value()["entries"], Json::array());
  EXPECT_EQ(reset.value()["damaged"], false);
  const std::string aside = reset.value()["saved_aside"].get<std::string>();
  EXPECT_TRUE(fs::path(aside).filename().string().starts_with("keep.damaged-"));
  EXPECT_EQ(fs::path(aside).parent_path(), keep_file().parent_path());
  EXPECT_EQ(testing::read_text(aside), "{\"keep\": [\"/srv/kee");
  EXPECT_FALSE(keep_list_damaged());
  EXPECT_TRUE(set_keep_list({"/srv/other"}).is_ok());
}

TEST_F(KeepList, AFileOthersMayWriteOrALinkIsNotObeyed) {
  write_keep_file("{\"keep\":[\"/\"]}",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
  auto list = read_keep_list();
  EXPECT_TRUE(list.entries.empty());
  ASSERT_TRUE(list.warning.has_value());
  EXPECT_FALSE(list.keep_everything);

  fs::remove(keep_file());
  TempFolder elsewhere;
  std::ofstream(elsewhere.path() / "k.json") << "{\"keep\":[\"/srv\"]}";
  fs::create_symlink(elsewhere.path() / "k.json", keep_file());
  EXPECT_TRUE(read_keep_list().entries.empty());
}

TEST_F(KeepList, SettingRefusesRelativePathsAndTidiesTheRest) {
  EXPECT_FALSE(set_keep_list({"relative/dir"}).is_ok());
  EXPECT_FALSE(set_keep_list(std::vector<std::string>(kMostKeptEntries + 1, "/a")).is_ok());
  const Answer answer = set_keep_list({"/srv/a/", "/srv/a", "~", "~/x"});
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  EXPECT_EQ(answer.value()["entries"], Json::array({"/srv/a", "~", "~/x"}));
  EXPECT_TRUE(answer.value()["warning"].is_null());
}

TEST_F(KeepList, KeptFilesAreNeitherDeletedNorQuarantinedWhenNamed) {
  const std::string kept = home.write("keep/precious.txt", "1234").string();
  const std::string other = home.write("other.txt", "12").string();
  ASSERT_TRUE(save_keep_list({"~/keep"}).ok());
  const DeletionTally tally = delete_files({kept, other});
  EXPECT_EQ(tally.deleted, 1u);
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(other));

  // Reached through a link, the kept file is still kept.
  fs::create_directory_symlink(home.path() / "keep", home.path() / "alias");
  const Answer moved = quarantine_files({home.str() + "/alias/precious.txt"}, std::nullopt);
  ASSERT_TRUE(moved.is_ok()) << moved.error();
  EXPECT_TRUE(moved.value()["quarantined"].empty());
  EXPECT_EQ(moved.value()["failed"][0]["error"], std::string(kKeptPathError));
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(KeepList, KeptFilesAreNotListedAmongTheLargeFiles) {
  home.sparse("keep/big.iso", 200'000'000);
  home.sparse("big.img", 150'000'000);
  ASSERT_TRUE(save_keep_list({"~/keep"}).ok());
  const auto found = find_large_file_records(10, nullptr, kEveryLevel);
  ASSERT_TRUE(found.has_value());
  const std::string listed = json_text(found->to_json());
  EXPECT_EQ(listed.find("big.iso"), std::string::npos);
  EXPECT_NE(listed.find("big.img"), std::string::npos);
}

}  // namespace
}  // namespace brivantor
