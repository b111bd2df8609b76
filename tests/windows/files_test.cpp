#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>
#include <variant>

#include "commands/cleaner/cleaner_walk.h"
#include "platform/cache_files.h"
#include "platform/file_handles.h"
#include "platform/file_version.h"
#include "platform/named_file.h"
#include "platform/processes.h"
#include "platform/regular_file.h"
#include "platform/settings_file.h"
#include "platform/uuid.h"
#include "platform/windows/handles.h"
#include "support/windows_fixture.h"

namespace brivantor::platform {
namespace {

using windows_testing::exists;
using windows_testing::TempFolder;

std::string read_all(const std::string& folder, const std::string& relative) {
  std::string content;
  read_regular_file(folder, relative, [&](const char* data, std::size_t size) {
    content.append(data, size);
    return true;
  });
  return content;
}

TEST(WindowsRegularFile, ReadsFilesBelowAFolderByName) {
  TempFolder temp;
  temp.write("sub\\café.txt", "contents");
  temp.folder("folder");
  EXPECT_EQ(regular_file_size(temp.path(), "sub/café.txt"), 8u);
  EXPECT_EQ(read_all(temp.path(), "sub/café.txt"), "contents");
  EXPECT_FALSE(regular_file_size(temp.path(), "folder").has_value());
  EXPECT_FALSE(regular_file_size(temp.path(), "missing").has_value());
  EXPECT_FALSE(regular_file_size(temp.path(), "sub/../sub/café.txt").has_value());
  EXPECT_FALSE(
      read_regular_file(temp.path(), "folder", [](const char*, std::size_t) { return true; }));
}

TEST(WindowsNamedFile, OpensRegularFilesOnly) {
  TempFolder temp;
  const std::string path = temp.write("日本.bin", "0123456789");
  std::string error;
  auto file = NamedFile::open(path, error);
  ASSERT_TRUE(file.has_value()) << error;
  EXPECT_EQ(file->size(), 10u);
  char buffer[32];
  EXPECT_EQ(file->read(buffer, sizeof buffer), 10u);
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(named_file_size(path).size, 10u);
  EXPECT_TRUE(named_file_exists(path));
  for (const std::string& refused : {temp.path(), temp.at("missing"), std::string("NUL")}) {
    error.clear();
    EXPECT_FALSE(NamedFile::open(refused, error).has_value()) << refused;
    EXPECT_FALSE(error.empty()) << refused;
  }
}

TEST(WindowsOpenedFile, VersionNoticesWrites) {
  TempFolder temp;
  const std::string path = temp.write("watched.txt", "one");
  auto opened = open_regular_file(path);
  ASSERT_TRUE(std::holds_alternative<OpenedFile>(opened));
  const auto& file = std::get<OpenedFile>(opened);
  EXPECT_EQ(file.version().size, 3u);
  EXPECT_TRUE(file.unchanged());
  temp.write("watched.txt", "longer content");
  EXPECT_FALSE(file.unchanged());
  EXPECT_EQ(std::get<OpenRefusal>(open_regular_file(temp.path())), OpenRefusal::Folder);
  EXPECT_EQ(std::get<OpenRefusal>(open_regular_file(temp.at("missing"))), OpenRefusal::Missing);
}

TEST(WindowsPrivateFiles, ReplacedWholeAndReadBack) {
  TempFolder temp;
  const std::string path = temp.at("cache\\deeper\\record.bin");
  ASSERT_TRUE(replace_private_file(path, {"head-", "body"}));
  EXPECT_EQ(read_private_file(path, 100), "head-body");
  ASSERT_TRUE(replace_private_file(path, {"new"}));
  EXPECT_EQ(read_private_file(path, 100), "new");
  EXPECT_FALSE(read_private_file(path, 2).has_value());
  EXPECT_FALSE(read_private_file(temp.at("cache"), 100).has_value());

  const SettingsFile settings = read_settings_file(path, 100);
  EXPECT_EQ(settings.state, SettingsFileState::Read);
  EXPECT_EQ(settings.content, "new");
  EXPECT_EQ(read_settings_file(temp.at("missing"), 100).state, SettingsFileState::Unreadable);
}

TEST(WindowsOpenFolder, CreatesMovesAndRemovesByHandle) {
  TempFolder temp;
  auto store = open_private_folder(temp.path(), {"Brivantor", "quarantine"});
  ASSERT_TRUE(store.has_value()) << store.error();
  auto created = store->create_file("item.bin");
  ASSERT_TRUE(created.has_value()) << created.error();
  ASSERT_TRUE(created->write_all("payload"));
  ASSERT_TRUE(created->set_modified(1'600'000'000, 500));
  EXPECT_EQ(created->facts()->modified_seconds, 1'600'000'000);
  EXPECT_FALSE(store->create_file("item.bin").has_value());
  created = Expected<OpenFile>::failure("closed");
  EXPECT_EQ(store->names(), std::vector<std::string>{"item.bin"});

  std::string name;
  auto parent = open_parent_folder(temp.at("Brivantor\\quarantine\\item.bin"), name);
  ASSERT_TRUE(parent.has_value()) << parent.error();
  EXPECT_EQ(name, "item.bin");
  const MoveOutcome moved = parent->move("item.bin", *store, "renamed.bin", false);
  EXPECT_EQ(moved.result, MoveResult::Moved) << moved.error;
  temp.write("Brivantor\\quarantine\\taken.bin");
  EXPECT_EQ(store->move("renamed.bin", *store, "taken.bin", false).result,
            MoveResult::TargetExists);

  auto file = store->open_file("renamed.bin");
  ASSERT_TRUE(file.has_value()) << file.error();
  char buffer[16];
  EXPECT_EQ(*file->read(buffer, sizeof buffer), 7u);
  EXPECT_TRUE(file->set_mode(0444));
  EXPECT_EQ(file->facts()->mode, 0444u);
  EXPECT_TRUE(file->set_mode(0644));
  file = Expected<OpenFile>::failure("closed");
  EXPECT_FALSE(store->open_file("..").has_value());
  EXPECT_TRUE(store->remove("renamed.bin"));
  EXPECT_FALSE(exists(temp.at("Brivantor\\quarantine\\renamed.bin")));
  EXPECT_TRUE(store->lock());
  EXPECT_FALSE(open_parent_folder("relative\\x", name).has_value());
  EXPECT_FALSE(open_parent_folder(temp.at("a\\..\\b"), name).has_value());
}

TEST(WindowsProgram, FolderUuidSearchPathAndEnvironment) {
  const auto folder = program_folder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(find_on_search_path("brivantor_windows_tests", *folder).has_value());
  EXPECT_FALSE(find_on_search_path("no-such-program", *folder).has_value());

  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string first = random_uuid();
  EXPECT_TRUE(std::regex_match(first, uuid)) << first;
  EXPECT_NE(first, random_uuid());

  EXPECT_TRUE(set_environment_variable("BRIVANTOR_TEST_VALUE", "café", true));
  EXPECT_TRUE(set_environment_variable("BRIVANTOR_TEST_VALUE", "other", false));
  EXPECT_STREQ(_wgetenv(L"BRIVANTOR_TEST_VALUE"), L"caf\u00e9");
  EXPECT_FALSE(set_environment_variable("BAD=NAME", "x", true));
  EXPECT_EQ(random_bytes(48)->size(), 48u);
}

}  // namespace
}  // namespace brivantor::platform

namespace brivantor::platform {
namespace {

TEST(WindowsLongPaths, FullPathsTakeTheFormThatOpensPastTheLimit) {
  struct Case {
    const char* path;
    const char* extended;
  };
  for (const Case& c : {
           Case{R"(C:\Users\me\AppData)", R"(\\?\C:\Users\me\AppData)"},
           Case{R"(c:/Users//me/)", R"(\\?\c:\Users\me\)"},
           Case{R"(C:\)", R"(\\?\C:\)"},
           Case{R"(\\server\share\folder\file.txt)", R"(\\?\UNC\server\share\folder\file.txt)"},
           Case{R"(//server/share/file.txt)", R"(\\?\UNC\server\share\file.txt)"},
           // Already in a system form, relative, or with names the system must resolve: as is.
           Case{R"(\\?\C:\already)", R"(\\?\C:\already)"},
           Case{R"(\\?\UNC\server\share\x)", R"(\\?\UNC\server\share\x)"},
           Case{R"(\\.\pipe\name)", R"(\\.\pipe\name)"},
           Case{R"(relative\file.txt)", R"(relative\file.txt)"},
           Case{R"(\rooted\on\this\drive)", R"(\rooted\on\this\drive)"},
           Case{R"(C:\a\..\b)", R"(C:\a\..\b)"},
           Case{R"(C:\a\.\b)", R"(C:\a\.\b)"},
           Case{"", ""},
       }) {
    EXPECT_EQ(windows_side::extended_length_path(c.path), c.extended) << c.path;
  }
}

TEST(WindowsLongPaths, ADatabaseFolderDeepBelowIsStillRecognised) {
  // 447 characters: past the 260 of a program without the manifest's long-path opt-in. Wine opens
  // such paths either way; on Windows this fails without the extended form.
  TempFolder temp;
  std::string relative;
  while (temp.path().size() + relative.size() < 420) relative += "nested-folder-name\\";
  relative += "Local Storage\\leveldb";
  const std::string folder = temp.folder(relative);
  ASSERT_GE(folder.size(), 440u);
  temp.write(relative + "\\CURRENT", "MANIFEST-000001\n");
  temp.write(relative + "\\MANIFEST-000001");
  temp.write(relative + "\\000003.log");
  EXPECT_TRUE(cleaning::folder_holds_database(folder));
  EXPECT_TRUE(entry_metadata(folder + "\\CURRENT").has_value());
}

TEST(WindowsLongPaths, SharesInTheExtendedFormAreAbsolutePaths) {
  std::string name;
  const auto opened = open_parent_folder(R"(\\?\UNC\no-such-server\share\file.txt)", name);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error(), "path not absolute");
}

TEST(WindowsFolderLock, ExcludesOtherThreadsAndIsReleasedByWhicheverThreadClosesTheFolder) {
  TempFolder temp;
  temp.folder("settings");
  const std::vector<std::string> below{"settings"};
  auto first = open_private_folder(temp.path(), below);
  auto second = open_private_folder(temp.path(), below);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // Taken on a thread that lives on, as the task pool's threads do.
  std::promise<void> taken;
  std::promise<void> finish;
  std::thread owner([&] {
    EXPECT_TRUE(first->lock());
    taken.set_value();
    finish.get_future().wait();
  });
  taken.get_future().wait();
  auto waiting = std::async(std::launch::async, [&] { return bool(second->lock()); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // Closed here, not on the thread that took it.
  { auto closed = std::move(*first); }
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(waiting.get());
  finish.set_value();
  owner.join();
}

}  // namespace
}  // namespace brivantor::platform
