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
  explicit TempRoot(const std::string& prefix = "dvr-test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "cannot make " << tmpl;
    path_ = tmpl;
    ::setenv("DVR_ROOT", path_.c_str(), 1);
    win::ResetPathCache();
  }
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    ::unsetenv("DVR_ROOT");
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
  TempRoot temp_{"dvrwin"};
  std::filesystem::path root_ = temp_.path();
};

}  // namespace win::testing
