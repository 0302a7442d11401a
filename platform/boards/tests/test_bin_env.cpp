// The board libraries lie in build/bin; ctest passes DVR_TEST_BIN, and a test
// binary started by hand finds them through the build's own default.
#include <cstdlib>

namespace {
const int kTestBinSet = ::setenv("DVR_TEST_BIN", DVR_TEST_BIN_DEFAULT, 0);
}  // namespace
