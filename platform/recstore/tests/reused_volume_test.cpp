// A reader that stays open while the ring wraps: the volumes it keeps open
// are replaced by new recordings in their slots, and what it answers comes
// from the recording the slot holds now.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "platform/recstore/tests/test_support.h"

namespace recstore::testing {
namespace {

// Where each frame went: its volume number and the frame numbers the
// volume's slot holds at the end (a slot started again holds only the
// frames saved since).
struct Placement {
  std::map<uint64_t, uint32_t> volumeOf;
  std::map<uint64_t, std::pair<std::string, uint32_t>> placeOf;  // volume file path, position
  std::map<uint32_t, uint64_t> firstOfSlot;  // volume -> first frame of its present recording

  void Saved(uint64_t n, const char* path, uint32_t position) {
    const uint32_t volume = *VolumeNumberFromPath(win::ToNativePath(path).filename().string());
    auto [it, added] = firstOfSlot.try_emplace(volume, n);
    if (!added && volumeOf.count(n - 1) && volumeOf[n - 1] != volume) it->second = n;
    volumeOf[n] = volume;
    placeOf[n] = {path, position};
  }
  bool Kept(uint64_t n) const {
    auto it = volumeOf.find(n);
    return it != volumeOf.end() && n >= firstOfSlot.at(it->second);
  }
};

// The frame number of the reader's current frame, and whether it is a key
// frame stored again at a volume's start.
struct Seen {
  uint64_t n = 0;
  bool carried = false;
};

std::optional<Seen> Current(CMP4DB& db, const Stream& s) {
  tagSAVEPARAM h{};
  auto data = ReadCurrent(db, &h);
  auto n = s.Check(h, data);
  if (!n) return std::nullopt;
  return Seen{*n, h.keyFrame == 2};
}

// Two cameras, a frame each every 2 s: a 64 KiB volume spans over a minute,
// so minutes begin inside the reused volume and their day-index slots lead
// straight into it. The first recording is on disk before a test's readers
// open; Wrap then records until volume 1 holds a later recording and the
// writer has gone on into volume 2.
class ReusedVolumeTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    s_.stepMs = 2000;
    writer_.SetStoreOptions(SmallStore("D", 5, 64u << 10));  // volumes 1..4
    ASSERT_EQ(writer_.OpenSaveDataBase(), 1);
    for (; next_ < 120; ++next_) Save();
    writer_.CloseSaveDataBase();
    ASSERT_EQ(placed_.volumeOf[0], 1u);
  }

  void Wrap() {
    ASSERT_EQ(writer_.OpenSaveDataBase(), 1);
    bool wrapped = false;
    for (;; ++next_) {
      ASSERT_LT(next_, 5000u);
      Save();
      if (placed_.volumeOf[next_] == 1 && placed_.firstOfSlot[1] > 0) wrapped = true;
      if (wrapped && placed_.volumeOf[next_] == 2) break;
    }
    writer_.CloseSaveDataBase();
    EXPECT_EQ(StoreProblems(), "");
    last_ = next_;
    EXPECT_FALSE(placed_.Kept(4)) << "the start of the first recording was overwritten";
  }

  // A camera-0 frame of the new recording of volume 1 at the start of a
  // minute that begins in it.
  uint64_t FrameInReusedVolume() const {
    for (uint64_t k = placed_.firstOfSlot.at(1) + 2; k < last_; ++k)
      if (s_.Camera(k) == 0 && placed_.volumeOf.at(k) == 1 && s_.Time(k).wSecond == 0 &&
          placed_.volumeOf.at(k - 2) == 1)
        return k;
    return 0;
  }

  // Opens a reader and reads the first frames of volume 1 with it.
  void ReadTheFirstVolume(CMP4DB& reader) {
    ASSERT_EQ(reader.OpenSearchDataBase(), 1);
    SYSTEMTIME at = s_.start;
    ASSERT_EQ(reader.MoveFirstPosition(0, kAllCameras, kFirstOfHour, &at, nullptr, nullptr), 1);
    for (uint64_t want = 0; want < 4; ++want) {
      auto seen = Current(reader, s_);
      ASSERT_TRUE(seen);
      EXPECT_EQ(seen->n, want);
      ASSERT_EQ(reader.MoveNextPosition(nullptr, nullptr), 0);
    }
  }

  Stream s_;
  CMP4DB writer_;
  Placement placed_;
  uint64_t next_ = 0, last_ = 0;

 private:
  void Save() {
    char path[260] = {};
    uint32_t position = 0;
    ASSERT_EQ(s_.Save(writer_, next_, path, &position), 1);
    placed_.Saved(next_, path, position);
  }
};

TEST_F(ReusedVolumeTest, ASeekFindsTheRecordingThatReusedAKeptVolumeAndStepsAcrossIt) {
  CMP4DB reader;
  ReadTheFirstVolume(reader);
  Wrap();
  const uint64_t target = FrameInReusedVolume(), reusedFirst = placed_.firstOfSlot[1];
  ASSERT_NE(target, 0u) << "no minute begins in the reused volume";

  tagSAVEPARAM h{};
  SYSTEMTIME at = s_.Time(target);
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 1)
      << "the new recording of the reused volume is found";
  auto seen = Current(reader, s_);
  ASSERT_TRUE(seen) << "its header and bytes are one frame's";
  EXPECT_EQ(seen->n, target);
  EXPECT_TRUE(SameTime(h.time, at));

  // Stepping back crosses into the volume recorded before, frame by frame
  // of camera 0; stepping on from it reaches the last frame saved.
  uint64_t expected = target;
  while (reader.MovePreviousPosition(&h, nullptr) == 0) {
    seen = Current(reader, s_);
    ASSERT_TRUE(seen);
    if (seen->carried) continue;
    expected -= 2;
    ASSERT_EQ(seen->n, expected);
    ASSERT_TRUE(placed_.Kept(seen->n));
    if (placed_.volumeOf[seen->n] != 1) break;
  }
  EXPECT_LT(expected, reusedFirst) << "the walk back left the reused volume";
  ASSERT_EQ(reader.MoveFirstPosition(0, kAllCameras, kAtOrAfterSecond, &at, &h, nullptr), 1);
  expected = target;
  while (reader.MoveNextPosition(&h, nullptr) == 0) {
    seen = Current(reader, s_);
    ASSERT_TRUE(seen);
    if (seen->carried) continue;
    ASSERT_EQ(seen->n, ++expected);
  }
  EXPECT_EQ(expected, last_);
}

TEST_F(ReusedVolumeTest, ASavedPlaceInAReusedKeptVolumeLeadsToItsNewRecording) {
  // As the event list does: a place saved with a frame, gone to later.
  CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  ASSERT_EQ(reader.MovePositionDirect(placed_.placeOf[0].first.c_str(), 0,
                                      placed_.placeOf[0].second, nullptr, nullptr),
            1);
  auto seen = Current(reader, s_);
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->n, 0u);
  Wrap();
  const uint64_t target = FrameInReusedVolume();
  ASSERT_NE(target, 0u);
  ASSERT_EQ(reader.MovePositionDirect(placed_.placeOf[target].first.c_str(), 0,
                                      placed_.placeOf[target].second, nullptr, nullptr),
            1);
  seen = Current(reader, s_);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->n, target);
}

TEST_F(ReusedVolumeTest, TheOverwrittenStartIsNotFoundAndNothingBeforeTheOldestKeptFrameIsStepped) {
  CMP4DB reader;
  ReadTheFirstVolume(reader);
  Wrap();
  tagSAVEPARAM h{};
  SYSTEMTIME at = s_.start;
  EXPECT_EQ(reader.MoveFirstPosition(0, 0, kFirstOfMinute, &at, &h, nullptr), 0);
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kFirstOfHour, &at, &h, nullptr), 1);
  do {
    auto seen = Current(reader, s_);
    ASSERT_TRUE(seen);
    if (!seen->carried) {
      EXPECT_TRUE(placed_.Kept(seen->n)) << "frame " << seen->n << " was overwritten";
    }
  } while (reader.MovePreviousPosition(&h, nullptr) == 0);
}

}  // namespace
}  // namespace recstore::testing
