#include <gtest/gtest.h>

#include "platform/cache_files.h"
#include "platform/folders.h"
#include "platform/volume.h"
#include "support/windows_fixture.h"

namespace brivantor::platform {
namespace {

using windows_testing::ScopedEnv;

// Non-ASCII values check that wide environment strings reach callers as UTF-8 unchanged.
TEST(WindowsUserFolders, EnvironmentComesFirstWithUtf8Values) {
  ScopedEnv temp(L"TEMP", L"C:\\Fixture\\café\\Temp");
  ScopedEnv roaming(L"APPDATA", L"C:\\Fixture\\日本\\Roaming");
  ScopedEnv local(L"LOCALAPPDATA", L"C:\\Fixture\\Local");
  const auto temp_dir = temp_folder();
  ASSERT_TRUE(temp_dir.has_value());
  EXPECT_EQ(temp_dir->path, "C:\\Fixture\\café\\Temp");
  EXPECT_TRUE(temp_dir->from_environment);
  EXPECT_EQ(roaming_data_folder()->path, "C:\\Fixture\\日本\\Roaming");
  EXPECT_EQ(local_data_folder()->path, "C:\\Fixture\\Local");
  EXPECT_EQ(local_app_data_folder(), "C:\\Fixture\\Local");
  // The program's cache folder is the local app data folder with "brivantor" appended.
  EXPECT_EQ(program_cache_folder(), "C:\\Fixture\\Local\\brivantor");
}

TEST(WindowsUserFolders, KnownFoldersWhenTheEnvironmentIsSilent) {
  // Passing nullopt removes the variable for the test, forcing the known-folder lookup.
  ScopedEnv temp(L"TEMP", std::nullopt);
  ScopedEnv roaming(L"APPDATA", std::nullopt);
  ScopedEnv local(L"LOCALAPPDATA", std::nullopt);
  const auto temp_dir = temp_folder();
  ASSERT_TRUE(temp_dir.has_value());
  EXPECT_FALSE(temp_dir->from_environment);
  EXPECT_FALSE(temp_dir->path.empty());
  const auto roaming_dir = roaming_data_folder();
  ASSERT_TRUE(roaming_dir.has_value());
  EXPECT_FALSE(roaming_dir->from_environment);
  const auto home = home_folder();
  ASSERT_TRUE(home.has_value());
  // rfind with position 0 is a prefix test: the roaming folder must lie under the home folder.
  EXPECT_EQ(roaming_dir->path.rfind(*home, 0), 0u) << roaming_dir->path << " not below " << *home;
  EXPECT_TRUE(local_data_folder().has_value());
}

TEST(WindowsUserFolders, ValueThatIsNoTextIsInvalid) {
  // A lone 0xD800 is an unpaired UTF-16 surrogate, which has no UTF-8 form. The lookup sets
  // invalid, and temp_folder then yields nothing rather than falling back to the known folder.
  ScopedEnv temp(L"TEMP", std::wstring(L"C:\\bad") + wchar_t(0xD800));
  bool invalid = false;
  EXPECT_FALSE(environment_folder("TEMP", invalid).has_value());
  EXPECT_TRUE(invalid);
  EXPECT_FALSE(temp_folder().has_value());
}

TEST(WindowsVolume, FiguresAndRootOfTheTempFolder) {
  windows_testing::TempFolder temp;
  const auto figures = volume_figures(temp.path());
  ASSERT_TRUE(figures.has_value());
  EXPECT_GT(figures->total, 0u);
  EXPECT_LE(figures->free, figures->total);
  const std::string root = volume_root(temp.path());
  // A root such as "C:\" has at least three characters and ends in a backslash.
  ASSERT_GE(root.size(), 3u);
  EXPECT_EQ(root.back(), '\\');
  EXPECT_EQ(temp.path().rfind(root, 0), 0u) << root;
  // A path that does not exist yields no figures.
  EXPECT_FALSE(volume_figures(temp.at("missing\\deeper")).has_value());
  EXPECT_EQ(system_drive().size(), 3u);
}

}  // namespace
}  // namespace brivantor::platform
