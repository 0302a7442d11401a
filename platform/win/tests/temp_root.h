#pragma once
// A fresh system folder (DVR_ROOT) for each test, removed afterwards: as an
// object (TempRoot) or as a test fixture (win::testing::TempRootTest).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/paths.h"

class TempRoot {
 public:
  TempRoot() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dvr-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
    ::setenv("DVR_ROOT", path_.c_str(), 1);
    win::ResetPathCache();
  }
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    win::ResetPathCache();
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
