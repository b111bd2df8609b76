#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/analyzer/large_files.h"
#include "commands/duplicates/duplicates.h"
#include "commands/own_files/own_files.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using platform::FileIdentity;
using testing::read_text;
using testing::ScopedEnv;
using testing::TempFolder;

TEST(OwnPlaceRule, JudgesAPathByTheIdentitiesOfItsFolders) {
  const FileIdentity own{1, 50};
  struct Case {
    const char* what;
    std::vector<PathStep> steps;
    bool own;
  };
  const Case cases[] = {
      {"in an own folder",
       {{"", {1, 2}}, {"home", {1, 3}}, {"brivantor", own}, {"x", {1, 60}}},
       true},
      {"elsewhere", {{"", {1, 2}}, {"home", {1, 3}}, {"brivantor", {1, 51}}}, false},
      {"a Trash right below the root", {{"", {1, 2}}, {".Trash-1000", {1, 9}}}, true},
      {"a Trash at the top of another file system",
       {{"", {1, 2}}, {"media", {1, 3}}, {"usb", {7, 2}}, {".Trash", {7, 4}}, {"1000", {7, 5}}},
       true},
      {"a folder named as a Trash deep in a file system",
       {{"", {1, 2}}, {"home", {1, 3}}, {".Trash-1000", {1, 4}}},
       false},
      {"no way to follow", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(lies_in_own_place(c.steps, {own}), c.own) << c.what;
}

class OwnFilesTest : public ::testing::Test {
 protected:
  OwnFilesTest()
      : home_("HOME", (temp_.path() / "home").string()),
        config_("XDG_CONFIG_HOME", (temp_.path() / "home/.config").string()),
        data_("XDG_DATA_HOME", (temp_.path() / "home/.local/share").string()),
        state_("XDG_STATE_HOME", (temp_.path() / "home/.local/state").string()),
        cache_("XDG_CACHE_HOME", (temp_.path() / "home/.cache").string()) {
    keep_file_ = temp_.write("home/.config/brivantor/keep.json", R"({"keep":[]})");
    last_good_ = temp_.write("home/.config/brivantor/keep.last-good.json", R"({"keep":[]})");
    history_ = temp_.write("home/.local/state/brivantor/history.jsonl", "{}\n");
    quarantined_ = temp_.write("home/.local/share/Brivantor/quarantine/0a1b.data", "inert");
    trash_info_ = temp_.write("home/.local/share/Trash/info/old.txt.trashinfo", "[Trash Info]\n");
    trashed_ = temp_.write("home/.local/share/Trash/files/old.txt", "old");
    fs::create_directory_symlink(temp_.path() / "home/.config/brivantor",
                                 temp_.path() / "home/settings link");
  }

  std::vector<fs::path> own_files() const {
    return {keep_file_,
            last_good_,
            history_,
            quarantined_,
            trash_info_,
            trashed_,
            temp_.path() / "home/settings link/keep.json"};
  }

  TempFolder temp_;
  ScopedEnv home_, config_, data_, state_, cache_;
  fs::path keep_file_, last_good_, history_, quarantined_, trash_info_, trashed_;
};

TEST_F(OwnFilesTest, KnowsTheProgramsFilesWhateverPathNamesThem) {
  const OwnPlaces own = OwnPlaces::gather();
  for (const fs::path& path : own_files()) EXPECT_TRUE(own.holds(path.string())) << path;
  EXPECT_TRUE(own.holds((temp_.path() / "home/.config/brivantor").string()));
  EXPECT_TRUE(own.holds((temp_.path() / "home/.local/state/brivantor/../brivantor/x").string()));
  temp_.write("home/.config/other/keep.json");
  temp_.write("home/notes.txt");
  for (const char* other :
       {"home/.config/other/keep.json", "home/notes.txt", "home/.config", "home/missing folder/x"})
    EXPECT_FALSE(own.holds((temp_.path() / other).string())) << other;
}

// Trashing the quarantine's data parts an entry from its record; trashing the Trash's own files
// scrambles it; trashing the keep list empties it. Each is refused with its code.
TEST_F(OwnFilesTest, TheTrashRefusesTheProgramsOwnFiles) {
  std::vector<std::string> paths;
  for (const fs::path& path : own_files()) paths.push_back(path.string());
  const Json answer = move_to_trash(paths).release_value();
  EXPECT_EQ(answer["trashed"], 0u) << answer.dump();
  ASSERT_EQ(answer["failed"].size(), paths.size());
  for (const Json& row : answer["failed"]) {
    EXPECT_EQ(row.value("error_code", ""), "own_file") << row.dump();
    EXPECT_EQ(row.value("error", ""), std::string(kOwnPathError));
  }
  EXPECT_EQ(read_text(quarantined_), "inert");
  EXPECT_EQ(read_text(trash_info_), "[Trash Info]\n");
  EXPECT_EQ(read_text(keep_file_), R"({"keep":[]})");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path() / "home/.local/share/Trash/info"),
                          fs::directory_iterator()),
            1);
}

TEST_F(OwnFilesTest, DeletionLeavesTheProgramsOwnFilesInPlace) {
  const fs::path mine = temp_.write("home/mine.txt", "mine");
  std::vector<std::string> paths{mine.string()};
  for (const fs::path& path : own_files()) paths.push_back(path.string());
  EXPECT_EQ(delete_files(paths).deleted, 1u);
  for (const fs::path& path : own_files()) EXPECT_TRUE(fs::exists(path)) << path;
}

}  // namespace
}  // namespace brivantor
