#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "commands/duplicates/duplicates.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::ScopedEnv;
using testing::TempFolder;

ino_t inode_of(const fs::path& file) {
  struct stat facts {};
  EXPECT_EQ(lstat(file.c_str(), &facts), 0);
  return facts.st_ino;
}

// What deleting the file's last name gives back to df.
std::uint64_t blocks_of(const fs::path& file) {
  struct stat facts {};
  EXPECT_EQ(lstat(file.c_str(), &facts), 0);
  return static_cast<std::uint64_t>(facts.st_blocks) * 512;
}

class ResolveTest : public ::testing::Test {
 protected:
  ResolveTest() : data_("XDG_DATA_HOME", (temp_.path() / "data").string()) {
    a_ = temp_.write("a.bin", "same content");
    b_ = temp_.write("b.bin", "same content");
    c_ = temp_.write("c.bin", "same content");
  }

  static Json group(std::vector<fs::path> files, std::vector<fs::path> keep, const char* action) {
    Json group{{"files", Json::array()}, {"keep", Json::array()}, {"action", action}};
    for (const auto& file : files) group["files"].push_back(file.string());
    for (const auto& file : keep) group["keep"].push_back(file.string());
    return group;
  }

  TempFolder temp_;
  ScopedEnv data_;
  fs::path a_, b_, c_;
};

// No request, however written, leaves a group without a copy: every such request is refused
// whole, before anything is touched.
TEST_F(ResolveTest, RefusesEveryRequestThatCouldLeaveAGroupWithoutACopy) {
  const fs::path hard = temp_.path() / "a hard link.bin";
  fs::create_hard_link(a_, hard);
  const Json requests[] = {
      // nothing kept
      Json::array({group({a_, b_, c_}, {}, "delete")}),
      // the kept copy is acted on too
      Json::array({group({a_, b_}, {a_}, "delete")}),
      // two groups each keeping what the other removes
      Json::array({group({a_}, {b_}, "delete"), group({b_}, {a_}, "trash")}),
      // the kept copy is gone
      Json::array({group({a_}, {temp_.path() / "gone.bin"}, "delete")}),
      // another name of the kept file
      Json::array({group({hard}, {a_}, "delete")}),
  };
  for (const Json& request : requests) {
    const Json answer = resolve_duplicates(request).release_value();
    EXPECT_EQ(answer["status"], "refused") << request.dump();
    EXPECT_TRUE(answer["reason"].is_string());
  }
  for (const auto& file : {a_, b_, c_, hard}) EXPECT_EQ(read_text(file), "same content");
}

TEST_F(ResolveTest, ActsOnIdenticalFilesAndLeavesAChangedOneAlone) {
  std::ofstream(c_, std::ios::trunc) << "same c0ntent";  // changed since the scan, same size
  const fs::path d = temp_.write("d.bin", "same content");
  const fs::path e = temp_.write("e.bin", "same content but longer");
  const Json request = Json::array({group({b_, c_, e}, {a_}, "trash"), group({d}, {a_}, "delete")});
  const std::uint64_t d_blocks = blocks_of(d);

  const Json answer = resolve_duplicates(request).release_value();
  ASSERT_EQ(answer["status"], "completed") << answer.dump();
  const Json& trashed = answer["groups"][0]["files"];
  EXPECT_EQ(trashed[0]["outcome"], "trashed");
  EXPECT_EQ(trashed[1]["outcome"], "changed");
  EXPECT_EQ(trashed[2]["outcome"], "changed");
  EXPECT_EQ(answer["groups"][1]["files"][0]["outcome"], "deleted");
  // The Trash move counts the length moved; the deletion what the disk gets back.
  EXPECT_EQ(answer["groups"][0]["freed"], 12u);
  EXPECT_EQ(answer["groups"][1]["freed"], d_blocks);
  EXPECT_EQ(answer["freed"], 12u + d_blocks);
  EXPECT_FALSE(fs::exists(b_));
  EXPECT_EQ(read_text(temp_.path() / "data/Trash/files/b.bin"), "same content");
  EXPECT_EQ(read_text(c_), "same c0ntent");
  EXPECT_FALSE(fs::exists(d));
  EXPECT_EQ(read_text(a_), "same content");
}

TEST_F(ResolveTest, ReplacesAFileByALinkToTheCopyThatStays) {
  const Json answer =
      resolve_duplicates(Json::array({group({b_, c_}, {a_}, "hardlink")})).release_value();
  ASSERT_EQ(answer["status"], "completed") << answer.dump();
  for (const Json& file : answer["groups"][0]["files"]) EXPECT_EQ(file["outcome"], "linked");
  EXPECT_EQ(inode_of(b_), inode_of(a_));
  EXPECT_EQ(inode_of(c_), inode_of(a_));
  EXPECT_EQ(read_text(b_), "same content");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 3);
}

TEST_F(ResolveTest, ACrashBetweenLinkAndRenameLosesNothing) {
  std::string left_behind;
  ResolveHooks crash;
  crash.after_link = [&](const std::string& temporary) {
    left_behind = temporary;
    return false;  // the process dies here
  };
  const Json answer =
      resolve_duplicates(Json::array({group({b_}, {a_}, "hardlink")}), crash).release_value();
  EXPECT_EQ(answer["groups"][0]["files"][0]["outcome"], "failed");
  // Both names keep their content; the link waits beside the file under its temporary name.
  EXPECT_EQ(read_text(a_), "same content");
  EXPECT_EQ(read_text(b_), "same content");
  EXPECT_NE(inode_of(b_), inode_of(a_));
  ASSERT_FALSE(left_behind.empty());
  EXPECT_EQ(inode_of(temp_.path() / left_behind), inode_of(a_));
}

// What another process may do to the copy that stays while its duplicates are compared: each
// leaves the whole group alone, whatever the action, and says why with its code.
TEST_F(ResolveTest, TheCopyThatStaysChangingBeforeTheActionLeavesItsGroupAlone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& kept)> change;
  };
  const Case cases[] = {
      {"removed", [](const fs::path& kept) { fs::remove(kept); }},
      {"moved away", [](const fs::path& kept) { fs::rename(kept, kept.string() + ".away"); }},
      {"replaced by an equal file",
       [](const fs::path& kept) {
         const fs::path other = kept.string() + ".new";
         std::ofstream(other) << "same content";
         fs::rename(other, kept);
       }},
      {"written to",
       [](const fs::path& kept) {
         std::ofstream(kept, std::ios::trunc) << "SAME CONTENT";  // same size
         const auto later = fs::last_write_time(kept) + std::chrono::seconds(5);
         fs::last_write_time(kept, later);
       }},
  };
  for (const char* action : {"trash", "delete", "hardlink"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(action) + ", kept copy " + c.what);
      const TempFolder folder;
      const fs::path kept = folder.write("kept.bin", "same content");
      const fs::path b = folder.write("b.bin", "same content");
      const fs::path c_file = folder.write("c.bin", "same content");
      ResolveHooks race;
      race.compared = [&](const std::string&) {
        if (fs::exists(kept) && !fs::exists(kept.string() + ".changed")) {
          std::ofstream(kept.string() + ".changed") << "";
          c.change(kept);
        }
      };
      const Json answer =
          resolve_duplicates(Json::array({group({b, c_file}, {kept}, action)}), race)
              .release_value();
      ASSERT_EQ(answer["status"], "completed") << answer.dump();
      for (const Json& file : answer["groups"][0]["files"]) {
        EXPECT_EQ(file["outcome"], "failed") << answer.dump();
        EXPECT_EQ(file.value("error_code", ""), "kept_changed") << answer.dump();
      }
      EXPECT_EQ(answer["freed"], 0u);
      EXPECT_EQ(read_text(b), "same content");
      EXPECT_EQ(read_text(c_file), "same content");
      EXPECT_NE(inode_of(b), inode_of(c_file));
      EXPECT_FALSE(fs::exists(temp_.path() / "data/Trash/files/b.bin"));
    }
  }
}

// A link left under its temporary name by a run that was stopped goes at the next run; nothing
// that merely looks like one does.
TEST_F(ResolveTest, ALinkLeftByAStoppedRunIsRemovedAndNothingElse) {
  const fs::path left = temp_.path() / ".b.bin.brivantor-link-0123456789ab";
  fs::create_hard_link(a_, left);
  const fs::path upper = temp_.path() / ".b.bin.brivantor-link-0123456789AB";
  fs::create_hard_link(a_, upper);
  const fs::path longer = temp_.path() / ".b.bin.brivantor-link-0123456789abc";
  fs::create_hard_link(a_, longer);
  const fs::path other_file = temp_.path() / ".c.bin.brivantor-link-0123456789ab";
  fs::create_hard_link(a_, other_file);
  const fs::path not_the_copy = temp_.path() / ".b.bin.brivantor-link-aaaaaaaaaaaa";
  std::ofstream(not_the_copy) << "same content";
  const fs::path elsewhere = temp_.folder("sub") / ".b.bin.brivantor-link-0123456789ab";
  fs::create_hard_link(a_, elsewhere);

  const Json answer =
      resolve_duplicates(Json::array({group({b_}, {a_}, "hardlink")})).release_value();
  EXPECT_EQ(answer["groups"][0]["files"][0]["outcome"], "linked") << answer.dump();
  EXPECT_FALSE(fs::exists(left));
  for (const fs::path& stays : {upper, longer, other_file, not_the_copy, elsewhere})
    EXPECT_TRUE(fs::exists(stays)) << stays;
  EXPECT_EQ(read_text(a_), "same content");
  EXPECT_EQ(inode_of(b_), inode_of(a_));
}

TEST_F(ResolveTest, NeverActsOnOrLinksToTheProgramsOwnFiles) {
  const ScopedEnv config("XDG_CONFIG_HOME", (temp_.path() / "config").string());
  const fs::path keep_file = temp_.write("config/brivantor/keep.json", "same content");
  const fs::path last_good = temp_.write("config/brivantor/keep.last-good.json", "same content");
  for (const Json& request : {Json::array({group({keep_file}, {last_good}, "trash")}),
                              Json::array({group({b_}, {keep_file}, "hardlink")})}) {
    const Json answer = resolve_duplicates(request).release_value();
    ASSERT_EQ(answer["status"], "completed") << answer.dump();
    EXPECT_EQ(answer["groups"][0]["files"][0]["outcome"], "failed");
    EXPECT_EQ(answer["groups"][0]["files"][0].value("error_code", ""), "own_file");
  }
  EXPECT_EQ(read_text(keep_file), "same content");
  EXPECT_NE(inode_of(b_), inode_of(keep_file));
}

TEST_F(ResolveTest, LinksOnlyCopiesWithTheSameOwnerAndRights) {
  fs::permissions(b_, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(a_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const Json answer =
      resolve_duplicates(Json::array({group({b_}, {a_}, "hardlink")})).release_value();
  EXPECT_EQ(answer["groups"][0]["files"][0]["outcome"], "failed");
  EXPECT_NE(inode_of(b_), inode_of(a_));
}

TEST_F(ResolveTest, ReadsRequestsStrictly) {
  EXPECT_FALSE(resolve_duplicates(Json::array({Json{{"files", "a"}}})).is_ok());
  EXPECT_FALSE(resolve_duplicates(
                   Json::array({Json{{"files", Json::array({a_.string()})}, {"action", "shred"}}}))
                   .is_ok());
  EXPECT_FALSE(
      resolve_duplicates(Json::array({Json{{"files", Json::array({std::string("a\0b", 3)})}}}))
          .is_ok());
}

}  // namespace
}  // namespace brivantor
