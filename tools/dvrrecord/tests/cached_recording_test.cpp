// Recordings that tests share: kept while their stamp stays, and made again
// from an empty folder when the board left frames out.

#include "tools/dvrrecord/cached_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace recording_run {
namespace {

namespace fs = std::filesystem;

// The folder name holds the process id, so tests run in parallel processes never share a
// recording, and TearDown removes the folder with its stamp and lock.
class CachedRecordingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Base() / name_, ec);
    for (const char* end : {".stamp", ".lock"}) fs::remove(Base() / (name_ + end), ec);
  }
  static fs::path Base() { return fs::path(std::getenv("DVR_TEST_BIN")).parent_path() / "tests"; }

  // Records into the folder: notes whether it was empty, leaves a file.
  Making Record(Making outcome) {
    ++calls_;
    // Must look before the next line writes "made": a folder not emptied between two attempts
    // would still hold that file and turn the flag false for good.
    emptyEachTime_ = emptyEachTime_ && fs::is_empty(win::SystemRoot());
    std::ofstream(win::SystemRoot() / "made") << calls_;
    return outcome;
  }

  const std::string name_ = "cached-recording-test-" + std::to_string(::getpid());
  int calls_ = 0;
  bool emptyEachTime_ = true;
};

TEST_F(CachedRecordingTest, ARecordingNotWholeIsMadeAgainInAnEmptyFolderThenKept) {
  const Making busy{"the board left out 40 frames a camera", false};
  const CachedRecording made = RecordOnce(name_, "one", [&] {
    // calls_ is read before Record raises it, so the first attempt is busy and the second whole,
    // which gives 2 calls.
    return Record(calls_ == 0 ? busy : Making{});
  });
  EXPECT_TRUE(made.ok()) << made.failure;
  EXPECT_EQ(calls_, 2);
  EXPECT_TRUE(emptyEachTime_);
  EXPECT_EQ(made.root, Base() / name_);
  EXPECT_TRUE(fs::exists(made.root / "made"));

  EXPECT_TRUE(RecordOnce(name_, "one", [&] { return Record({}); }).ok());
  EXPECT_EQ(calls_, 2) << "the same stamp keeps the recording";

  // A new stamp makes the kept recording stale. Each attempt comes back not whole, so the count
  // goes from 2 to 5 and no stamp is left to vouch for the folder.
  const CachedRecording never = RecordOnce(name_, "two", [&] { return Record(busy); });
  EXPECT_EQ(calls_, 5);
  EXPECT_EQ(never.failure, busy.failure + ", in each of 3 recordings");
  EXPECT_FALSE(fs::exists(Base() / (name_ + ".stamp")));

  // Only the failure text is given, so this outcome still counts as whole and is made once: 5 + 1
  // = 6.
  const CachedRecording failed = RecordOnce(name_, "three", [&] { return Record({"no board"}); });
  EXPECT_EQ(calls_, 6) << "a failed recording is not tried again";
  EXPECT_EQ(failed.failure, "no board");
}

TEST(MakingOfARun, FramesLeftOutBeyondHalfASecondMakeItNotWhole) {
  struct Case {
    std::optional<uint64_t> skipped;
    // At 30 frames a second half a second is 15 frames, so 15 still passes and 16 does not; a run
    // without a count passes too.
    bool whole, failed;
  } cases[] = {{std::nullopt, true, false}, {0, true, false}, {15, true, false}, {16, false, true}};
  for (const Case& c : cases) {
    RunResult result;
    result.skippedFrames = c.skipped;
    const Making made = MakingOf(result);
    EXPECT_EQ(made.whole, c.whole) << c.skipped.value_or(-1);
    EXPECT_EQ(!made.failure.empty(), c.failed) << c.skipped.value_or(-1);
  }
  RunResult broken;
  broken.failure = "the recorder did not start capturing";
  // Far beyond the limit on purpose: the run's own failure must win over the frames left out, or a
  // broken run would be repeated.
  broken.skippedFrames = 100;
  EXPECT_EQ(MakingOf(broken).failure, "the recorder did not start capturing\n");
  EXPECT_TRUE(MakingOf(broken).whole) << "a run that failed is not made again";
}

}  // namespace
}  // namespace recording_run
