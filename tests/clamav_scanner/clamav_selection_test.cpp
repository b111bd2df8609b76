#include "commands/clamav_scanner/clamav_selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "fs/folder_walk.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::vector<std::string> relative_to(const TempFolder& root,
                                     const std::vector<SelectedFile>& files) {
  std::vector<std::string> paths;
  for (const auto& file : files) {
    paths.push_back(fs::path(file.path).lexically_relative(root.path()).string());
    EXPECT_EQ(file.size, fs::file_size(file.path)) << file.path;
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> selected(const TempFolder& root, SelectionRequest request) {
  const auto files = select_files(request);
  EXPECT_TRUE(files) << files.error();
  return files ? relative_to(root, files->files) : std::vector<std::string>{};
}

std::string nested(int depth, const std::string& name) {
  std::string path;
  for (int i = 1; i < depth; ++i) path += "d" + std::to_string(i) + "/";
  return path + name;
}

TEST(SmartRules, ExtensionsAndDriveRoots) {
  for (const char* name : {"setup.exe", "SETUP.EXE", "a.b.Zip", "x.7z", "report.pdf", "m.docm",
                           "s.Ps1", "legacy.com"}) {
    EXPECT_TRUE(has_smart_extension(name, kWindowsSmartChoice)) << name;
    EXPECT_TRUE(has_smart_extension(name, kLinuxSmartChoice)) << name;
  }
  for (const char* name : {"exe", ".exe", "notes.txt", "archive.tar.gz", "file.", "a.exe.bak",
                           "dll.so", "x.ex\xc3\xa9", "bad.\xff\xfe", "run.sh", "t.AppImage"}) {
    EXPECT_FALSE(has_smart_extension(name, kWindowsSmartChoice)) << name;
  }
  for (const char* root : {"/", "C:\\", "D:", "C:/"}) EXPECT_TRUE(is_drive_root(root)) << root;
  for (const char* root : {"/home", "C:\\Users", "abc", "//", "ab"}) {
    EXPECT_FALSE(is_drive_root(root)) << root;
  }
}

// This system's own programs, packages, launchers, macro documents and archives.
TEST(SmartRules, LinuxAddsItsOwnTypes) {
  for (const char* name : {"install.sh", "Tool-x86_64.AppImage", "pkg_1.0_amd64.deb", "p.rpm",
                           "app.jar", "app.desktop", "driver.run", "sheet.xlsm", "deck.PPTM",
                           "tpl.dotm", "src.tar.gz", "b.tgz", "c.tar.xz", "d.zst"}) {
    EXPECT_TRUE(has_smart_extension(name, kLinuxSmartChoice)) << name;
  }
  for (const char* name : {"notes.txt", "photo.jpg", "lib.so", "README", "doc.docx", "sh"}) {
    EXPECT_FALSE(has_smart_extension(name, kLinuxSmartChoice)) << name;
  }
  EXPECT_EQ(&this_system_smart_choice(), &kLinuxSmartChoice);
}

TEST(SmartRules, ProgramsKnownByTheirFirstBytes) {
  using namespace std::string_literals;
  for (const auto& head : {"\x7f"
                           "ELF"s,
                           "#!/bin/sh"s, "#!"s}) {
    EXPECT_TRUE(starts_like_program(head)) << head;
  }
  for (const auto& head : {""s, "#"s,
                           "\x7f"
                           "EL"s,
                           "ELF"s, " #!"s, "MZ\x90"s, "\0ELF"s}) {
    EXPECT_FALSE(starts_like_program(head)) << head;
  }
}

TEST(SmartRules, ModeFollowsSmartRootAndRecursion) {
  struct Case {
    SelectionRequest request;
    SelectionMode mode;
  };
  const Case cases[] = {
      {{"/", false, 10, true}, SelectionMode::SmartDrive},
      {{"C:\\", true, 10, true}, SelectionMode::SmartDrive},
      {{"/home/x", false, 10, true}, SelectionMode::SmartFolders},
      {{"/", true, 10, false}, SelectionMode::Recursive},
      {{"/home/x", false, 10, false}, SelectionMode::TopLevel},
  };
  for (const auto& c : cases) EXPECT_EQ(selection_mode(c.request), c.mode) << c.request.root;
}

class SelectionTree : public ::testing::Test {
 protected:
  void SetUp() override {
    home.write("top.exe");
    home.write("top.txt");
    home.write("Downloads/" + nested(5, "deep5.zip"));
    home.write("Downloads/" + nested(6, "deep6.zip"));
    home.write("Downloads/notes.txt");
    home.write("Desktop/run.BAT");
    home.write("AppData/Local/Temp/drop.js");
    home.write("AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/start.vbs");
    home.write("Music/song.exe");  // not a smart folder
    home.write(nested(17, "full17.bin"));
    home.write(nested(18, "full18.bin"));
    ASSERT_EQ(mkfifo((home.path() / "Downloads/pipe.exe").c_str(), 0644), 0);
    fs::create_symlink(outside.write("elsewhere.exe"), home.path() / "Desktop/link.exe");
    fs::create_directory_symlink(outside.path(), home.path() / "Documents");
  }
  TempFolder home;
  TempFolder outside;
};

TEST_F(SelectionTree, SmartFoldersToDepthFiveWithRiskyExtensionsOnly) {
  // A smart folder that is itself a link is searched where it leads.
  EXPECT_EQ(selected(home, {home.str(), true, 100, true, false, &kWindowsSmartChoice}),
            (std::vector<std::string>{
                fs::relative(outside.path() / "elsewhere.exe", home.path()).string(),
                "AppData/Local/Temp/drop.js",
                "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/start.vbs",
                "Desktop/run.BAT", "Downloads/" + nested(5, "deep5.zip")}));
}

TEST_F(SelectionTree, RecursiveSelectsEveryRegularFileToDepthSeventeen) {
  const auto files = selected(home, {home.str(), true, 1000, false});
  EXPECT_EQ(files.size(), 10u);
  EXPECT_NE(std::find(files.begin(), files.end(), nested(17, "full17.bin")), files.end());
  EXPECT_EQ(std::find(files.begin(), files.end(), nested(18, "full18.bin")), files.end());
  EXPECT_EQ(std::find(files.begin(), files.end(), "Downloads/pipe.exe"), files.end());
  EXPECT_EQ(std::find(files.begin(), files.end(), "Desktop/link.exe"), files.end());
}

// The bounded modes say how many folders they did not enter; every level leaves none.
TEST_F(SelectionTree, CountsTheFoldersLeftForDepthAndAllLevelsLeavesNone) {
  struct Case {
    SelectionRequest request;
    std::uint64_t too_deep;
    bool finds_full18;
  };
  const Case cases[] = {
      {{home.str(), true, 1000, false}, 1, false},  // d17 holds full18.bin
      {{home.str(), true, 1000, false, true}, 0, true},
      {{home.str(), true, 1000, true}, 1, false},  // Downloads/d1/../d5 holds deep6.zip
      {{home.str(), false, 1000, false}, 0, false},
  };
  for (const auto& c : cases) {
    const auto selection = select_files(c.request);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->folders_too_deep, c.too_deep) << c.request.all_levels;
    const auto files = relative_to(home, selection->files);
    EXPECT_EQ(std::find(files.begin(), files.end(), nested(18, "full18.bin")) != files.end(),
              c.finds_full18);
  }
}

TEST_F(SelectionTree, TopLevelTakesThePlainFilesOfTheRootOnly) {
  EXPECT_EQ(selected(home, {home.str(), false, 100, false}),
            (std::vector<std::string>{"top.exe", "top.txt"}));
}

TEST_F(SelectionTree, MaxFilesBoundsEveryModeAndIsSharedBySmartFolders) {
  EXPECT_EQ(selected(home, {home.str(), true, 2, true}).size(), 2u);
  EXPECT_EQ(selected(home, {home.str(), true, 3, false}).size(), 3u);
  EXPECT_EQ(selected(home, {home.str(), false, 1, false}).size(), 1u);
  EXPECT_TRUE(selected(home, {home.str(), true, 0, false}).empty());
}

TEST(Selection, MaxFilesKeepsTheFirstFilesInWalkOrder) {
  TempFolder root;
  for (int i = 0; i < 1000; ++i) root.write("many/f" + std::to_string(i) + ".exe");
  const auto all = select_files({root.str(), true, 5000, false});
  const auto first = select_files({root.str(), true, 100, false});
  ASSERT_TRUE(all && first);
  ASSERT_EQ(first->files.size(), 100u);
  EXPECT_TRUE(std::equal(first->files.begin(), first->files.end(), all->files.begin(),
                         [](const auto& a, const auto& b) { return a.path == b.path; }));
}

// A scan that could not look at its folder must not answer as one that found nothing.
TEST(Selection, ARootThatCannotBeReadFailsInEveryMode) {
  TempFolder root;
  const std::string file = root.write("plain.txt").string();
  const std::string locked = (root.path() / "locked").string();
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::none);
  struct Case {
    std::string root;
    std::string error;
  };
  const Case cases[] = {
      {"/no/such/root", "Erreur lecture répertoire: No such file or directory"},
      {file, "Erreur lecture répertoire: Not a directory"},
      {locked, "Erreur lecture répertoire: Permission denied"},
  };
  const testing::PermissionsEnforced enforced;
  for (const auto& c : cases) {
    for (const SelectionRequest& request :
         {SelectionRequest{c.root, false, 10, false}, SelectionRequest{c.root, true, 10, false},
          SelectionRequest{c.root, true, 10, true}}) {
      const auto selection = select_files(request);
      ASSERT_FALSE(selection) << c.root;
      EXPECT_EQ(selection.error(), c.error) << c.root << " smart " << request.smart;
    }
  }
  fs::permissions(locked, fs::perms::owner_all);
}

// Stopping at the bound is told only when a file was left: a folder of exactly the bound is whole.
TEST(Selection, TellsWhenTheBoundLeftFilesOut) {
  TempFolder root;
  for (int i = 0; i < 5; ++i) root.write("Downloads/f" + std::to_string(i) + ".sh");
  root.write("Desktop/last.sh");
  struct Case {
    SelectionRequest request;
    std::size_t selected;
    bool stopped;
  };
  const Case cases[] = {
      {{root.str(), true, 6, false}, 6, false},
      {{root.str(), true, 5, false}, 5, true},
      {{root.str(), false, 1, false}, 0, false},  // the root holds folders only
      {{root.str(), true, 6, true}, 6, false},
      // The smart folders share the bound: the file past it lies in the next folder.
      {{root.str(), true, 5, true}, 5, true},
      {{root.str(), true, 0, true}, 0, true},
  };
  for (const auto& c : cases) {
    const auto selection = select_files(c.request);
    ASSERT_TRUE(selection) << selection.error();
    EXPECT_EQ(selection->files.size(), c.selected) << c.request.max_files << c.request.smart;
    EXPECT_EQ(selection->stopped_at_bound, c.stopped) << c.request.max_files << c.request.smart;
  }
}

// Programs need no extension here: the quick scan knows them by their opening bytes, and only
// where this system's table says so.
TEST(Selection, SmartFoldersTakeProgramsByTheirFirstBytes) {
  TempFolder home;
  home.write("Downloads/tool", std::string("\x7f"
                                           "ELF\2\1\1",
                                           7));
  home.write("Downloads/setup-script", "#!/bin/sh\necho hi\n");
  home.write("Downloads/notes", "plain words\n");
  home.write("Downloads/one", "#");
  ASSERT_EQ(mkfifo((home.path() / "Downloads/pipe").c_str(), 0644), 0);
  const std::string tool = (home.path() / "Downloads/tool").string();
  fs::permissions(tool, fs::perms::none);
  {
    // A file that cannot be opened is not known by its bytes.
    const testing::PermissionsEnforced enforced;
    EXPECT_EQ(selected(home, {home.str(), true, 100, true}),
              (std::vector<std::string>{"Downloads/setup-script"}));
  }
  fs::permissions(tool, fs::perms::owner_all);
  EXPECT_EQ(selected(home, {home.str(), true, 100, true}),
            (std::vector<std::string>{"Downloads/setup-script", "Downloads/tool"}));
  EXPECT_TRUE(selected(home, {home.str(), true, 100, true, false, &kWindowsSmartChoice}).empty());
}

TEST(Selection, AHomeWithoutSmartFoldersSelectsNothing) {
  TempFolder home;
  home.write("Music/setup.exe");
  const auto files = select_files({home.str(), true, 100, true});
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->files.empty());
}

}  // namespace
}  // namespace brivantor
