// The guard's watch: new names of files, folders that go and come back, linked folders, and
// notices that never hold a scan.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "commands/guard/notifier.h"
#include "commands/guard/watched_folders.h"
#include "platform/watch.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::unique_ptr<platform::FolderWatch> new_watch() {
  auto created = platform::FolderWatch::create();
  EXPECT_TRUE(created) << created.error();
  return std::move(*created);
}

// The events of the next second or so, until one of `kind` comes.
std::vector<platform::WatchEvent> events_until(platform::FolderWatch& watch,
                                               platform::WatchEventKind kind) {
  std::vector<platform::WatchEvent> seen;
  for (int i = 0; i < 10; ++i) {
    for (auto& event : watch.wait(200)) {
      const bool wanted = event.kind == kind;
      seen.push_back(std::move(event));
      if (wanted) return seen;
    }
  }
  return seen;
}

std::string real(const fs::path& folder) { return fs::canonical(folder).string(); }

TEST(GuardWatch, NewNameOfAFinishedFileIsSeen) {
  TempFolder downloads;
  TempFolder elsewhere;  // the same file system: both below the temporary folder
  const fs::path stash = elsewhere.write("stash.com", "content written elsewhere");
  auto watch = new_watch();
  ASSERT_TRUE(watch->add(downloads.str()));

  fs::create_hard_link(stash, downloads.path() / "invoice.com");
  const auto seen = events_until(*watch, platform::WatchEventKind::NameAdded);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().kind, platform::WatchEventKind::NameAdded);
  EXPECT_EQ(seen.back().name, "invoice.com");
  EXPECT_EQ(seen.back().folder, real(downloads.path()));
}

TEST(GuardWatch, LinkedFolderIsWatchedAsTheFolderItLeadsTo) {
  TempFolder home;
  const fs::path target = home.folder("data/downloads");
  fs::create_directory_symlink(target, home.path() / "Downloads");
  auto watch = new_watch();
  const auto added = watch->add((home.path() / "Downloads").string());
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(*added, real(target));

  home.write("data/downloads/file.txt", "x");
  const auto seen = events_until(*watch, platform::WatchEventKind::FileFinished);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().folder, real(target));
}

TEST(GuardWatch, FolderRemovedWaitsAndIsWatchedAgainWhenBack) {
  TempFolder home;
  const fs::path downloads = home.folder("Downloads");
  const std::string watched = real(downloads);
  auto watch = new_watch();
  WatchedFolders folders(*watch);
  EXPECT_EQ(folders.choose({downloads.string()}), std::vector<std::string>{watched});

  fs::remove_all(downloads);
  const auto seen = events_until(*watch, platform::WatchEventKind::FolderGone);
  ASSERT_FALSE(seen.empty());
  ASSERT_EQ(seen.back().kind, platform::WatchEventKind::FolderGone);
  folders.lost(seen.back().folder);
  ASSERT_TRUE(folders.any_waiting());
  EXPECT_EQ(folders.state().front().watching, std::nullopt);
  EXPECT_TRUE(folders.retry().empty());

  fs::create_directory(downloads);
  EXPECT_EQ(folders.retry(), std::vector<std::string>{watched});
  EXPECT_FALSE(folders.any_waiting());
  home.write("Downloads/after.txt", "x");
  const auto after = events_until(*watch, platform::WatchEventKind::FileFinished);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back().name, "after.txt");
}

TEST(GuardWatch, FolderMovedAwayIsNoLongerWhatIsWatched) {
  TempFolder home;
  const fs::path downloads = home.folder("Downloads");
  auto watch = new_watch();
  WatchedFolders folders(*watch);
  folders.choose({downloads.string()});
  fs::rename(downloads, home.path() / "Downloads.old");
  const auto seen = events_until(*watch, platform::WatchEventKind::FolderGone);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().kind, platform::WatchEventKind::FolderGone);
  folders.lost(seen.back().folder);
  EXPECT_TRUE(folders.any_waiting());
}

// A bus that never answers: posting still returns at once, a full queue says so, and what
// waited goes out once the bus answers again.
TEST(GuardNotifier, HungDeliveryNeverHoldsThePoster) {
  std::mutex mutex;
  std::condition_variable released_changed;
  bool released = false;
  std::vector<std::string> shown;
  std::vector<std::string> undelivered;
  {
    Notifier notifier(
        2,
        [&](const platform::Notification& notice) -> Expected<std::uint32_t> {
          std::unique_lock lock(mutex);
          released_changed.wait(lock, [&] { return released; });
          shown.push_back(notice.summary);
          return std::uint32_t{7};
        },
        [&](const platform::Notification& notice, const std::string&) {
          std::lock_guard lock(mutex);
          undelivered.push_back(notice.summary);
        });
    const auto started = std::chrono::steady_clock::now();
    int accepted = 0;
    for (int i = 0; i < 5; ++i) {
      accepted += notifier.post({"notice " + std::to_string(i), "", {}, {}}) ? 1 : 0;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    // One is being shown (held), two wait; the others are kept as undelivered at once.
    EXPECT_GE(accepted, 2);
    EXPECT_LE(accepted, 3);
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(undelivered.size(), static_cast<std::size_t>(5 - accepted));
      released = true;
    }
    released_changed.notify_all();
  }
  EXPECT_EQ(shown.size() + undelivered.size(), 5u);
}

}  // namespace
}  // namespace brivantor
