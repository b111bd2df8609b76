#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "commands/guard/guard.h"
#include "commands/guard/guard_queue.h"
#include "commands/guard/notices.h"
#include "platform/watch.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

using testing::TempFolder;

TEST(GuardRules, PartialDownloadsWaitForTheirFinalName) {
  const struct {
    const char* name;
    bool partial;
  } cases[] = {
      {"setup.exe.part", true},       {"Unconfirmed 1234.crdownload", true},
      {"movie.mkv.CRDOWNLOAD", true}, {"file.download", true},
      {"file.opdownload", true},      {"file.partial", true},
      {"setup.exe", false},           {"part", false},
      {"notes.parts", false},         {".part", false},
      {"archive.tar.gz", false},      {"report.pdf", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_partial_download(c.name), c.partial) << c.name;
}

TEST(GuardRules, DownloadFolderFromUserDirs) {
  const std::string home = "/home/ana";
  const struct {
    const char* text;
    const char* folder;
  } cases[] = {
      {"", "/home/ana/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "/home/ana/Téléchargements"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOWNLOAD_DIR=\"/data/dl/\"",
       "/data/dl"},
      // Set to the home itself (xdg-user-dir's answer for "disabled"): not the whole home.
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/ana/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/ana/Downloads"},
      {"XDG_DOWNLOAD_DIR=relative\n", "/home/ana/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/../../etc\"\n", "/home/ana/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"unterminated\n", "/home/ana/Downloads"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(download_folder_from_user_dirs(c.text, home), c.folder) << c.text;
  }
}

TEST(GuardRules, SettingsSurviveTheirFileAndDamageGivesDefaults) {
  GuardSettings settings;
  settings.enabled = true;
  settings.folders = {"/home/ana/Downloads", std::string("/home/ana/caf\xff")};
  settings.action = GuardAction::NotifyOnly;
  const GuardSettings back = parse_guard_settings(guard_settings_text(settings));
  EXPECT_TRUE(back.enabled);
  EXPECT_EQ(back.folders, settings.folders);
  EXPECT_EQ(back.action, GuardAction::NotifyOnly);

  for (const char* damaged : {"", "{", "[]", "{\"enabled\":\"yes\",\"action\":\"delete\"}",
                              "{\"folders\":[\"relative\",3,\"\"]}"}) {
    const GuardSettings read = parse_guard_settings(damaged);
    EXPECT_FALSE(read.enabled) << damaged;
    EXPECT_TRUE(read.folders.empty()) << damaged;
    // An unknown action never turns quarantining off.
    EXPECT_EQ(read.action, GuardAction::QuarantineAndNotify) << damaged;
  }
}

TEST(GuardRules, AutostartExecLineQuotesWhatTheFormatReserves) {
  EXPECT_EQ(desktop_exec_word("/usr/bin/brivantor"), "/usr/bin/brivantor");
  EXPECT_EQ(desktop_exec_word("/opt/my apps/brivantor"), "\"/opt/my apps/brivantor\"");
  // Inside quotes: \" \` \$ \\ ; then the string escape doubles every backslash.
  EXPECT_EQ(desktop_exec_word("/o\"p$t/b"), "\"/o\\\\\"p\\\\$t/b\"");
  EXPECT_EQ(desktop_exec_word("/opt/100%/b"), "/opt/100%%/b");
  const std::string entry = guard_autostart_entry("/usr/bin/brivantor");
  EXPECT_NE(entry.find("\nExec=/usr/bin/brivantor guard\n"), std::string::npos);
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
}

TEST(GuardQueue, ABurstPastTheBoundBecomesOneFolderLookAndLosesNothing) {
  GuardQueue queue(3);
  for (int i = 0; i < 10; ++i) queue.add_file("/dl", "/dl/f" + std::to_string(i));
  queue.add_file("/dl", "/dl/f0");  // already waiting: not twice
  queue.add_file("/other", "/other/a");
  queue.close();
  std::vector<std::string> files, folders;
  while (auto work = queue.take()) {
    (work->whole_folder ? folders : files).push_back(work->path);
    queue.done();
  }
  EXPECT_EQ(files, (std::vector<std::string>{"/dl/f0", "/dl/f1", "/dl/f2"}));
  EXPECT_EQ(folders, (std::vector<std::string>{"/dl", "/other"}));
  EXPECT_TRUE(queue.idle());
}

TEST(GuardQueue, TakeWaitsForWorkAndEndsWhenClosed) {
  GuardQueue queue(8);
  std::thread later([&] {
    queue.add_file("/dl", "/dl/a");
    queue.close();
  });
  auto first = queue.take();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, "/dl/a");
  EXPECT_FALSE(queue.idle());
  queue.done();
  EXPECT_FALSE(queue.take());
  later.join();
}

TEST(FileTurns, ASecondScanOfTheSameFileWaitsForTheFirstAndOthersDoNot) {
  FileTurns turns;
  std::atomic<bool> second_started{false};
  std::thread second;
  {
    const FileTurns::Turn first(turns, "/dl/a.com");
    { const FileTurns::Turn other(turns, "/dl/b.com"); }  // another file goes at once
    second = std::thread([&] {
      const FileTurns::Turn again(turns, "/dl/a.com");
      second_started = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second_started);
  }
  second.join();
  EXPECT_TRUE(second_started);
}

TEST(GuardNotices, DetectionsAreCriticalAndOfferRestoreOnlyWhenSetAside) {
  const auto set_aside =
      detection_notice(Language::French, "/dl/a.exe", "Eicar", DetectionOutcome::Quarantined);
  EXPECT_EQ(set_aside.urgency, platform::Urgency::Critical);
  EXPECT_EQ(set_aside.summary, "Menace détectée : Eicar");
  ASSERT_EQ(set_aside.actions.size(), 2u);
  EXPECT_EQ(set_aside.actions[1].key, "restore");
  const auto left = detection_notice(Language::English, "/dl/a.exe", "Eicar",
                                     DetectionOutcome::QuarantineFailed, "in use");
  EXPECT_EQ(left.body, "/dl/a.exe could not be moved to the quarantine: in use");
  ASSERT_EQ(left.actions.size(), 1u);
  EXPECT_EQ(left.actions[0].key, "show");

  EXPECT_EQ(scheduled_result_notice(Language::English, ScheduledJob::Scan, 0).urgency,
            platform::Urgency::Normal);
  EXPECT_EQ(scheduled_result_notice(Language::English, ScheduledJob::Clean, 2).body,
            "Ended with an error (code 2).");
}

TEST(GuardNotices, WithoutASessionBusNoNoticeIsShownAndNothingFails) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string kept = saved != nullptr ? saved : "";
  TempFolder folder;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder.str() + "/none").c_str(), 1);
  EXPECT_FALSE(platform::show_notification({"a", "b", platform::Urgency::Normal, {}}));
  if (saved != nullptr) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

TEST(FolderWatch, ReportsFinishedFilesOnlyAndNeverWhatALinkLeadsTo) {
  TempFolder root;
  root.folder("watched");
  root.folder("elsewhere");
  auto watch = platform::FolderWatch::create();
  ASSERT_TRUE(watch) << watch.error();
  ASSERT_TRUE((*watch)->add(root.str() + "/watched"));
  std::filesystem::create_directory_symlink(root.path() / "elsewhere",
                                            root.path() / "watched" / "link");
  root.write("elsewhere/outside.txt");
  root.write("watched/inside.txt");
  std::filesystem::rename(root.write("moved.txt"), root.path() / "watched" / "moved.txt");
  // New names are told as they appear (a hard link brings a finished file without a close);
  // what counts as finished is the written and the moved-in file, never the link's target.
  std::vector<std::string> names;
  for (int round = 0; round < 5 && names.size() < 2; ++round) {
    for (const auto& event : (*watch)->wait(500)) {
      EXPECT_EQ(event.folder, root.str() + "/watched");
      EXPECT_NE(event.name, "outside.txt");
      if (event.kind == platform::WatchEventKind::FileFinished) names.push_back(event.name);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"inside.txt", "moved.txt"}));
  // Nothing more, and a wake ends a wait at once.
  (*watch)->wake();
  EXPECT_TRUE((*watch)->wait(-1).empty());
  EXPECT_TRUE((*watch)->wait(100).empty());
}

}  // namespace
}  // namespace brivantor
