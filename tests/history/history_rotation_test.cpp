#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "commands/history/history_log.h"
#include "commands/history/history_reader.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

constexpr int kWriters = 16;
constexpr int kRecordsEach = 3;

HistoryRecord numbered(const std::string& command) {
  HistoryRecord r;
  r.started = r.ended = "2026-12-14T10:00:00Z";
  r.kind = "scan";
  r.who = "command line";
  r.command = command;
  return r;
}

std::size_t lines_in(const fs::path& file) {
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Forks the writers, then releases them together by closing a pipe, so that they all find the
// file past the bound at once. True when every writer wrote all its records.
bool write_together() {
  int gate[2];
  if (::pipe(gate) != 0) return false;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      ::close(gate[1]);
      char unused = 0;
      while (::read(gate[0], &unused, 1) > 0) {
      }
      bool all = true;
      for (int r = 0; r < kRecordsEach; ++r)
        all = append_history(numbered("writer " + std::to_string(w))).ok() && all;
      ::_exit(all ? 0 : 1);
    }
    writers.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  bool all = writers.size() == kWriters;
  for (const pid_t pid : writers) {
    int status = 0;
    all = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
  }
  return all;
}

// A race shows only now and then: several rounds, each crossing the bound anew.
TEST(HistoryRotation, WritersCrossingTheBoundTogetherLoseNoRecord) {
  TempFolder state;
  ScopedEnv state_env{"XDG_STATE_HOME", state.str()};
  const fs::path file = state.path() / "brivantor/history.jsonl";
  fs::create_directories(file.parent_path());
  const std::string line = json_text(to_json(numbered("older"))) + "\n";
  const std::size_t older = kHistoryRotateBytes / line.size() + 1;
  std::string full;
  for (std::size_t i = 0; i < older; ++i) full += line;
  for (int round = 0; round < 8; ++round) {
    { std::ofstream(file, std::ios::trunc) << full; }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(write_together());
    ASSERT_EQ(lines_in(file.string() + ".1"), older)
        << "round " << round << ": the older records are kept, rotated once";
    ASSERT_EQ(lines_in(file), std::size_t{kWriters * kRecordsEach}) << "round " << round;
  }
  EXPECT_EQ(read_history().size(), older + kWriters * kRecordsEach);
}

}  // namespace
}  // namespace brivantor
