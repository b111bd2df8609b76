// Walks from the top of a drive must stay out of the kernel's pseudo file systems, whichever
// command starts them: a fake system root with folders of those names stands in for "/".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/clamav_scanner/clamav_selection.h"
#include "commands/disk_analysis/disk_analysis.h"
#include "commands/junk_detector/junk_detector.h"
#include "commands/malware_detector/malware_detector.h"
#include "platform/linux/test_hooks.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

using testing::TempFolder;

constexpr const char* kKernelFolders[] = {"proc", "sys", "dev", "run"};

class WholeDriveWalks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* kernel : kKernelFolders) {
      const std::string folder = std::string(kernel) + "/inside/";
      root_.write(folder + "stale.tmp");
      root_.write(folder + ".hidden");
      root_.write(folder + "setup.exe");
      root_.write(folder + "driver.kern");
    }
    root_.write("home/user/old.tmp");
    root_.write("home/user/tool.exe");
    platform::linux_side::set_system_root(root_.str());
  }
  void TearDown() override { platform::linux_side::set_system_root(""); }

  bool under_kernel_folder(const std::string& path) const {
    for (const char* kernel : kKernelFolders) {
      if (path.starts_with(root_.str() + "/" + kernel + "/")) return true;
    }
    return false;
  }

  TempFolder root_;
};

TEST_F(WholeDriveWalks, JunkSearchFindsNothingUnderTheKernelFolders) {
  NoEvents window;
  const Json result = scan_for_junk(junk_places(root_.str(), std::nullopt), window);
  std::vector<std::string> found;
  for (const Json& file : result["junk_files"]) found.push_back(file["path"]);
  for (const std::string& path : found) EXPECT_FALSE(under_kernel_folder(path)) << path;
  EXPECT_NE(std::find(found.begin(), found.end(), root_.str() + "/home/user/old.tmp"), found.end());
}

TEST_F(WholeDriveWalks, AdvancedAnalysisCountsNothingUnderTheKernelFolders) {
  NoEvents window;
  const FolderTreeAnalysis tree = analyze_folder_tree(root_.str(), AnalysisBounds{}, window);
  EXPECT_TRUE(tree.file_types.contains("tmp"));
  EXPECT_EQ(tree.file_types.at("tmp").count, 1u);
  EXPECT_FALSE(tree.file_types.contains("kern"));
  EXPECT_EQ(tree.file_types.at("exe").count, 1u);
  EXPECT_EQ(tree.hidden_count, 0u);
}

TEST_F(WholeDriveWalks, HeuristicScanFindsNothingUnderTheKernelFolders) {
  // Names that every rule fires on wherever they lie, so only the walk can keep them out.
  for (const char* kernel : kKernelFolders) {
    root_.write(std::string(kernel) + "/inside/svchost.exe");
    root_.write(std::string(kernel) + "/.payload.vbs");
  }
  root_.write("home/user/svchost.exe");
  for (const MalwareScanBounds& bounds : {kQuietMalwareScan, kMalwareScanWithProgress}) {
    NoEvents window;
    const auto files = scan_for_malware(root_.str(), 1000, bounds, window);
    std::vector<std::string> found;
    for (const MalwareFile& file : files) found.push_back(file.path);
    for (const std::string& path : found) EXPECT_FALSE(under_kernel_folder(path)) << path;
    std::sort(found.begin(), found.end());
    const std::string home = root_.str() + "/home/user/";
    EXPECT_EQ(found, (std::vector<std::string>{home + "svchost.exe", home + "tool.exe"}));
  }
}

TEST_F(WholeDriveWalks, SignatureScanSelectsNothingUnderTheKernelFolders) {
  const std::string home = root_.str() + "/home/user/";
  struct Case {
    bool smart;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{false, {home + "old.tmp", home + "tool.exe"}},
                        {true, {home + "tool.exe"}}};
  for (const Case& c : cases) {
    // The fake root is the system drive here, so the smart choice walks all of it.
    EXPECT_EQ(selection_mode({root_.str(), true, 1000, c.smart}),
              c.smart ? SelectionMode::SmartDrive : SelectionMode::Recursive);
    const auto files = select_files({root_.str(), true, 1000, c.smart});
    ASSERT_TRUE(files);
    std::vector<std::string> paths;
    for (const SelectedFile& file : *files) paths.push_back(file.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, c.expected);
  }
}

}  // namespace
}  // namespace brivantor
