// A kept place stays kept whatever way a path reaches it: a link to its folder, a home folder
// behind a link, a bind mount of it elsewhere, "." or ".." written in the entry. Each spelling is
// tried against the duplicate search, the deletion of named files and the resolution of
// duplicate groups.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>

#include "commands/analyzer/large_files.h"
#include "commands/duplicates/duplicates.h"
#include "commands/keep/keep_list.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

constexpr const char* kBytes = "the same bytes in both copies";

class BindMount {
 public:
  BindMount(const fs::path& from, const fs::path& to) : to_(to) {
    mounted_ = ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMount() {
    if (mounted_) ::umount2(to_.c_str(), MNT_DETACH);
  }
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path to_;
  bool mounted_ = false;
};

// root/real/keep/precious.txt is kept; root/real/copy.txt and root/spots/copy.txt hold the same
// bytes; root/alias and root/home-link lead to root/real; root/spots/mnt is root/real/keep
// mounted again.
struct Spelling {
  const char* name;
  std::string entry;   // as written in the keep list
  std::string path;    // the kept file as the command is given it
  std::string search;  // the folder the duplicate search starts from
  std::string copy;    // the other copy, within `search`
};

class KeepSpellings : public ::testing::Test {
 protected:
  void SetUp() override {
    kept = root.write("real/keep/precious.txt", kBytes);
    root.write("real/copy.txt", kBytes);
    root.write("spots/copy.txt", kBytes);
    root.folder("real/x");
    root.folder("spots/mnt");
    fs::create_directory_symlink(root.path() / "real", root.path() / "alias");
    fs::create_directory_symlink(root.path() / "real", root.path() / "home-link");
    bind = std::make_unique<BindMount>(root.path() / "real/keep", root.path() / "spots/mnt");
  }

  std::vector<Spelling> spellings() const {
    const std::string r = root.str();
    std::vector<Spelling> all = {
        {"entry through a link to its folder", r + "/alias/keep", r + "/real/keep/precious.txt",
         r + "/real", r + "/real/copy.txt"},
        {"path through a link to its folder", r + "/real/keep", r + "/alias/keep/precious.txt",
         r + "/alias", r + "/alias/copy.txt"},
        {"home behind a link", "~/keep", r + "/real/keep/precious.txt", r + "/home-link",
         r + "/real/copy.txt"},
        {"entry with .", r + "/real/./keep", r + "/real/keep/precious.txt", r + "/real",
         r + "/real/copy.txt"},
        {"entry with ..", r + "/real/x/../keep", r + "/real/keep/precious.txt", r + "/real",
         r + "/real/copy.txt"},
    };
    if (bind->mounted()) {
      all.push_back({"bind mount", r + "/real/keep", r + "/spots/mnt/precious.txt", r + "/spots",
                     r + "/spots/copy.txt"});
    }
    return all;
  }

  // Runs `check` for every spelling, with the keep list holding that spelling's entry alone.
  void for_each_spelling(const std::function<void(const Spelling&)>& check) {
    if (!bind->mounted()) std::cerr << "bind mounts not permitted here: that case is left out\n";
    for (const Spelling& spelling : spellings()) {
      SCOPED_TRACE(spelling.name);
      ASSERT_TRUE(save_keep_list({spelling.entry}).ok());
      check(spelling);
      EXPECT_TRUE(fs::exists(kept)) << spelling.name;
      if (!fs::exists(kept)) return;  // the later cases would test nothing
    }
  }

  TempFolder root;
  TempFolder config;
  TempFolder data;
  ScopedEnv home_env{"HOME", root.str() + "/home-link"};
  ScopedEnv config_env{"XDG_CONFIG_HOME", config.str()};
  ScopedEnv data_env{"XDG_DATA_HOME", data.str()};
  fs::path kept;
  std::unique_ptr<BindMount> bind;
};

TEST_F(KeepSpellings, TheDuplicateSearchNeverListsAKeptFile) {
  for_each_spelling([](const Spelling& spelling) {
    DuplicatesRequest request;
    request.roots = {spelling.search};
    request.same_file_system = false;
    CancelSource cancel;
    NoEvents quiet;
    const Answer answer = find_duplicates(request, cancel, quiet);
    ASSERT_TRUE(answer.is_ok()) << answer.error();
    const std::string listed = answer.text();
    EXPECT_EQ(listed.find("precious.txt"), std::string::npos) << listed;
  });
}

TEST_F(KeepSpellings, ANamedDeletionLeavesAKeptFile) {
  for_each_spelling([](const Spelling& spelling) {
    const DeletionTally tally = delete_files({spelling.path});
    EXPECT_EQ(tally.deleted, 0u);
    ASSERT_EQ(tally.failed.size(), 1u);
    EXPECT_EQ(tally.failed[0].error, std::string(kKeptPathError));
  });
}

TEST_F(KeepSpellings, ResolvingDuplicatesLeavesAKeptFile) {
  for_each_spelling([](const Spelling& spelling) {
    const Json groups = Json::array({Json{{"action", "delete"},
                                          {"keep", Json::array({spelling.copy})},
                                          {"files", Json::array({spelling.path})}}});
    const Answer answer = resolve_duplicates(groups);
    ASSERT_TRUE(answer.is_ok()) << answer.error();
    EXPECT_EQ(answer.text().find("\"deleted\""), std::string::npos) << answer.text();
  });
}

}  // namespace
}  // namespace brivantor
