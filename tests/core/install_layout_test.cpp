#include "core/install_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brivantor {
namespace {

using ::testing::ElementsAre;

TEST(InstallLayout, BuildFolderFirstThenInstallPrefix) {
  EXPECT_THAT(
      window_module_candidates("/usr/bin"),
      ElementsAre("/usr/bin/brivantor-window.so", "/usr/lib/brivantor/brivantor-window.so"));
  EXPECT_THAT(packaged_database_candidates("/opt/x/bin"),
              ElementsAre("/opt/x/bin/clamav/database", "/opt/x/share/brivantor/clamav/database"));
  EXPECT_THAT(window_module_candidates("/"),
              ElementsAre("//brivantor-window.so", "/lib/brivantor/brivantor-window.so"));
}

// Without a known program folder nothing may be looked up relative to the working folder's
// parent: only the plain fallback beside "." is left.
TEST(InstallLayout, UnknownProgramFolderGivesNoPrefix) {
  EXPECT_THAT(window_module_candidates("."), ElementsAre("./brivantor-window.so"));
  EXPECT_THAT(packaged_database_candidates("bin"), ElementsAre("bin/clamav/database"));
}

}  // namespace
}  // namespace brivantor
