#pragma once
// A fresh system folder (DVR_ROOT) for each test, removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/win/paths.h"

namespace win::testing {

class TempRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dvrwin.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ::setenv("DVR_ROOT", root_.c_str(), 1);
    ResetPathCache();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    ::unsetenv("DVR_ROOT");
    ResetPathCache();
  }
  std::filesystem::path root_;
};

}  // namespace win::testing
