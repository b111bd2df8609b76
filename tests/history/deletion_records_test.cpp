#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_table.h"
#include "commands/history/history_reader.h"
#include "commands/keep/keep_list.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

// The outcome each asked path gets in the record is the command's own: a path that is gone
// without the command having taken it (missing, a dangling link it refused) is no success, and a
// kept file left alone is a refusal with its reason.
class DeletionRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    files.folder("keep");
    kept = files.write("keep/precious.txt", "1234").string();
    taken = files.write("taken.txt", "12345").string();
    dangling = (files.path() / "dangling").string();
    fs::create_symlink(files.path() / "nowhere", dangling);
    missing = (files.path() / "missing").string();
    ASSERT_TRUE(save_keep_list({(files.path() / "keep").string()}).ok());
  }

  std::vector<HistoryAction> recorded_actions(const std::string& command) {
    const auto table = command_table("command line");
    for (const Command& row : table) {
      if (row.name != command) continue;
      NoEvents quiet;
      const Answer answer =
          run_command(row, Json{{"paths", Json::array({taken, missing, dangling, kept})}}, quiet);
      EXPECT_TRUE(answer.is_ok()) << answer.error();
    }
    const auto records = read_history();
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? std::vector<HistoryAction>{} : records.back().actions;
  }

  TempFolder files;
  TempFolder home;
  ScopedEnv home_env{"HOME", home.str()};
  TempFolder state;
  ScopedEnv state_env{"XDG_STATE_HOME", state.str()};
  TempFolder config;
  ScopedEnv config_env{"XDG_CONFIG_HOME", config.str()};
  TempFolder data;
  ScopedEnv data_env{"XDG_DATA_HOME", data.str()};
  std::string kept, taken, dangling, missing;
};

void expect_outcomes(const std::vector<HistoryAction>& actions, const std::string& taken,
                     const std::string& missing, const std::string& dangling,
                     const std::string& kept) {
  ASSERT_EQ(actions.size(), 4u);
  const struct {
    const std::string& path;
    const char* outcome;
  } expected[] = {{taken, "done"}, {missing, "failed"}, {dangling, "failed"}, {kept, "failed"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(actions[i].path, expected[i].path);
    EXPECT_EQ(actions[i].outcome, expected[i].outcome) << expected[i].path;
    EXPECT_EQ(actions[i].error.empty(), std::string(expected[i].outcome) == "done")
        << expected[i].path << ": " << actions[i].error;
  }
  EXPECT_EQ(actions[3].error, std::string(kKeptPathError));
}

TEST_F(DeletionRecords, ADeletionRecordsWhatTheDeletionDidToEachPath) {
  expect_outcomes(recorded_actions("delete_files_cmd"), taken, missing, dangling, kept);
  EXPECT_FALSE(fs::exists(taken));
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(DeletionRecords, ATrashMoveRecordsWhatTheMoveDidToEachPath) {
  expect_outcomes(recorded_actions("move_to_trash_cmd"), taken, missing, dangling, kept);
  EXPECT_FALSE(fs::exists(taken));
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
}  // namespace brivantor
