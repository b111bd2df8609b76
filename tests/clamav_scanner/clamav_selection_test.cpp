#include "commands/clamav_scanner/clamav_selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "fs/folder_walk.h"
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
  return files ? relative_to(root, *files) : std::vector<std::string>{};
}

std::string nested(int depth, const std::string& name) {
  std::string path;
  for (int i = 1; i < depth; ++i) path += "d" + std::to_string(i) + "/";
  return path + name;
}

TEST(SmartRules, ExtensionsAndDriveRoots) {
  for (const char* name : {"setup.exe", "SETUP.EXE", "a.b.Zip", "x.7z", "report.pdf", "m.docm",
                           "s.Ps1", "legacy.com"}) {
    EXPECT_TRUE(has_smart_extension(name)) << name;
  }
  for (const char* name : {"exe", ".exe", "notes.txt", "archive.tar.gz", "file.", "a.exe.bak",
                           "dll.so", "x.ex\xc3\xa9", "bad.\xff\xfe"}) {
    EXPECT_FALSE(has_smart_extension(name)) << name;
  }
  for (const char* root : {"/", "C:\\", "D:", "C:/"}) EXPECT_TRUE(is_drive_root(root)) << root;
  for (const char* root : {"/home", "C:\\Users", "abc", "//", "ab"}) {
    EXPECT_FALSE(is_drive_root(root)) << root;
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
  EXPECT_EQ(selected(home, {home.str(), true, 100, true}),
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
  ASSERT_EQ(first->size(), 100u);
  EXPECT_TRUE(std::equal(first->begin(), first->end(), all->begin(),
                         [](const auto& a, const auto& b) { return a.path == b.path; }));
}

TEST(Selection, AnUnlistableRootFailsOnlyWithoutRecursion) {
  const auto top = select_files({"/no/such/root", false, 10, false});
  ASSERT_FALSE(top);
  EXPECT_EQ(top.error(), "Erreur lecture répertoire: No such file or directory");
  for (bool smart : {false, true}) {
    const auto walked = select_files({"/no/such/root", true, 10, smart});
    ASSERT_TRUE(walked);
    EXPECT_TRUE(walked->empty());
  }
}

TEST(Selection, AHomeWithoutSmartFoldersSelectsNothing) {
  TempFolder home;
  home.write("Music/setup.exe");
  const auto files = select_files({home.str(), true, 100, true});
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->empty());
}

}  // namespace
}  // namespace brivantor
