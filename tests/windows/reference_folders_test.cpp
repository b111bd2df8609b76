// Reference folders of the duplicate search are matched with Windows' own separators.

#include <gtest/gtest.h>

#include "commands/duplicates/duplicates.h"

namespace brivantor {
namespace {

TEST(WindowsReferenceFolders, LiesInTakesBothSeparatorsAndWholeNames) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  };
  for (const Case& c : {Case{"C:\\Users\\me\\Photos\\a.jpg", "C:\\Users\\me\\Photos", true},
                        Case{"C:\\Users\\me\\Photos\\a.jpg", "C:\\Users\\me\\Photos\\", true},
                        Case{"C:\\Users\\me\\Photos\\a.jpg", "C:/Users/me/Photos/", true},
                        Case{"C:\\a.jpg", "C:\\", true},
                        Case{"C:\\Users\\me\\Photoshop\\a.jpg", "C:\\Users\\me\\Photos", false},
                        Case{"C:\\Users\\me\\a.jpg", "", false}}) {
    EXPECT_EQ(lies_in(c.path, {c.folder}), c.inside) << c.path << " in " << c.folder;
  }
}

}  // namespace
}  // namespace brivantor
