#pragma once
// A test on a recording made once per build (cached_recording.h): DVR_ROOT
// names the recording's folder while the test runs. `Recording` gives it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/win/paths.h"
#include "tools/dvrrecord/cached_recording.h"

namespace recording_run::testing {

template <const CachedRecording& (*Recording)()>
class RecordedRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CachedRecording& r = Recording();
    ASSERT_TRUE(r.ok()) << r.failure;
    ::setenv("DVR_ROOT", r.root.c_str(), 1);
    win::ResetPathCache();
  }
  void TearDown() override {
    ::unsetenv("DVR_ROOT");
    win::ResetPathCache();
  }
};

}  // namespace recording_run::testing
