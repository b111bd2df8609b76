// The program's own definitions (data/cleaners) over a home built from the table of
// tests/cleaner/cases/linux_home.json: each path is taken, or left, as the table says.
//
// The table is [{"path": "relative/to/the/home", "taken": true|false, "why": "..."}]. In the home,
// `tmp/` stands for $TMP and `var/tmp/` for $VAR_TMP; the XDG folders are their defaults (.cache,
// .config, .local/share, .local/state). Every file holds a few bytes and is three days old by the
// test's clock; an entry may give "age_hours" (a younger file) or "owner": "other" (a file of
// another user, checked only when the tests run as root), and "content" (the file's text).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "commands/cleaner/cleaner.h"
#include "core/json_reader.h"
#include "support/cleaning_fixture.h"
#include "support/console_capture.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

const fs::path kSource = fs::path(BRIVANTOR_TEST_SUPPORT) / ".." / "..";

TEST(LinuxHomeCases, EachPathMeetsTheFateItsTableGives) {
  const fs::path table_file = kSource / "tests/cleaner/cases/linux_home.json";
  const fs::path shipped = kSource / "data/cleaners";
  if (!fs::exists(table_file) || !fs::exists(shipped / "protected.json")) {
    GTEST_SKIP() << "no " << table_file << " or no " << shipped;
  }
  const JsonRead read = read_json(testing::read_text(table_file));
  ASSERT_TRUE(read.value && read.value->is_array()) << read.error;
  const Json& cases = *read.value;

  testing::CleaningFixture fixture;
  const auto& h = *fixture;
  const std::string home = h.str();
  ScopedEnv env[] = {{"HOME", home},
                     {"XDG_CACHE_HOME", home + "/.cache"},
                     {"XDG_CONFIG_HOME", home + "/.config"},
                     {"XDG_DATA_HOME", home + "/.local/share"},
                     {"XDG_STATE_HOME", home + "/.local/state"},
                     {"TMPDIR", home + "/tmp"},
                     {"TEMP", ""},
                     {"APPDATA", ""},
                     {"LOCALAPPDATA", ""}};
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count() +
                           3 * 24 * 3600;
  const bool root = geteuid() == 0;
  std::set<std::string> unchecked;
  for (const Json& entry : cases) {
    ASSERT_TRUE(entry.is_object() && entry.contains("path") && entry.contains("taken")) << entry;
    const std::string path = entry["path"];
    ASSERT_FALSE(path.empty() || path.front() == '/' || path.find("..") != std::string::npos)
        << path;
    h.write(path, entry.value("content", std::string("case ") + path));
    if (entry.contains("age_hours")) {
      const std::int64_t at = now - entry["age_hours"].get<std::int64_t>() * 3600;
      const timespec times[2] = {{at, 0}, {at, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (h.path() / path).c_str(), times, 0), 0) << path;
    }
    if (entry.value("owner", std::string()) == "other") {
      if (!root) {
        unchecked.insert(path);
        continue;
      }
      ASSERT_EQ(chown((h.path() / path).c_str(), 65534, 65534), 0) << path;
    }
  }

  cleaning::Variables variables;
  variables.folders = {{"HOME", home},
                       {"XDG_CACHE_HOME", home + "/.cache"},
                       {"XDG_CONFIG_HOME", home + "/.config"},
                       {"XDG_DATA_HOME", home + "/.local/share"},
                       {"XDG_STATE_HOME", home + "/.local/state"},
                       {"TMP", home + "/tmp"},
                       {"VAR_TMP", home + "/var/tmp"}};
  cleaning::Catalog catalog = cleaning::load_catalog({shipped.string(), std::nullopt, true});
  for (const cleaning::Note& note : catalog.notes) ADD_FAILURE() << note.words.en;
  cleaning::Machine machine =
      cleaning::read_machine(std::move(catalog), variables, std::set<std::string>{});
  machine.now = now;
  testing::ConsoleCapture console;
  NoEvents window;
  const Json scan = scan_cleanable(machine, false, window).to_json();
  std::set<std::string> listed;
  for (const Json& file : scan["files"])
    listed.insert(file["path"].get<std::string>().substr(home.size() + 1));
  for (const Json& entry : cases) {
    const std::string path = entry["path"];
    if (unchecked.contains(path)) continue;
    EXPECT_EQ(listed.contains(path), entry["taken"].get<bool>())
        << path << ": " << entry.value("why", std::string());
  }
}

}  // namespace
}  // namespace brivantor
