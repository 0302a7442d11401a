// The entry point of every test program: tests run without a display and
// find the program folder (build/bin) whether ctest or a person starts them;
// they play no sound through a real sound card unless one is asked for.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("DVR_TEST_BIN", DVR_TEST_BIN_DIR, 0);
  ::setenv("DVR_AUDIO", "null", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
