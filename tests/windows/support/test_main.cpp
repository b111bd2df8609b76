// The test program's own main: the program starts in the platform's wmain, which hands over
// UTF-8 arguments.

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
