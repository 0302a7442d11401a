#pragma once
// A backup test on replay's shared recording (4 cameras, 2026-03-28 23:58 to
// 2026-03-29 00:02, sound on cameras 0 and 1, camera 3 cut after midnight,
// volumes of 512 KiB on drive D) with a private target folder of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "replay/engine/tests/replay_recording.h"

namespace archiver::testing {

class RecordedTargetTest : public replay::testing::RecordedTest {
 protected:
  void SetUp() override {
    replay::testing::RecordedTest::SetUp();
    std::string tmpl = (std::filesystem::temp_directory_path() / "archiver-target-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    target_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(target_, ec);
    replay::testing::RecordedTest::TearDown();
  }
  std::filesystem::path target_;
};

}  // namespace archiver::testing
