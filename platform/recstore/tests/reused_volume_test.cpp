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

class ReusedVolumeTest : public StoreTest {};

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

TEST_F(ReusedVolumeTest, AReaderKeepingAVolumeOpenFindsTheRecordingThatReusedItsSlot) {
  // Two cameras, a frame each every 2 s: a 64 KiB volume spans over a
  // minute, so minutes begin inside the reused volume and its day-index
  // slots lead straight into it.
  Stream s;
  s.stepMs = 2000;
  const StoreOptions o = SmallStore("D", 5, 64u << 10);  // volumes 1..4
  Placement placed;
  char path[260] = {};
  uint32_t position = 0;
  uint64_t n = 0;
  CMP4DB writer;
  writer.SetStoreOptions(o);
  ASSERT_EQ(writer.OpenSaveDataBase(), 1);
  for (; n < 120; ++n) {
    ASSERT_EQ(s.Save(writer, n, path, &position), 1);
    placed.Saved(n, path, position);
  }
  writer.CloseSaveDataBase();  // everything on disk for the reader
  ASSERT_EQ(placed.volumeOf[0], 1u);

  // A reader that goes to saved places (as the event list does) reads the
  // first volume and keeps it open.
  CMP4DB placeReader;
  ASSERT_EQ(placeReader.OpenSearchDataBase(), 1);
  ASSERT_EQ(placeReader.MovePositionDirect(placed.placeOf[0].first.c_str(), 0,
                                           placed.placeOf[0].second, nullptr, nullptr),
            1);
  ASSERT_EQ(Current(placeReader, s)->n, 0u);

  // The reader that seeks reads the first volume and keeps it open too.
  CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  tagSAVEPARAM h{};
  SYSTEMTIME at = s.start;
  ASSERT_EQ(reader.MoveFirstPosition(0, kAllCameras, kFirstOfHour, &at, &h, nullptr), 1);
  for (uint64_t want = 0; want < 4; ++want) {
    auto seen = Current(reader, s);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->n, want);
    ASSERT_EQ(reader.MoveNextPosition(&h, nullptr), 0);
  }

  // The ring wraps: volume 1 is filled again with a later recording, and the
  // writer goes on into volume 2.
  ASSERT_EQ(writer.OpenSaveDataBase(), 1);
  bool wrapped = false;
  for (;; ++n) {
    ASSERT_LT(n, 5000u);
    ASSERT_EQ(s.Save(writer, n, path, &position), 1);
    placed.Saved(n, path, position);
    if (placed.volumeOf[n] == 1 && placed.firstOfSlot[1] > 0) wrapped = true;
    if (wrapped && placed.volumeOf[n] == 2) break;
  }
  writer.CloseSaveDataBase();
  EXPECT_EQ(StoreProblems(), "");
  const uint64_t last = n, reusedFirst = placed.firstOfSlot[1];
  EXPECT_FALSE(placed.Kept(4)) << "the frames the reader read were overwritten";

  // A camera-0 frame in the middle of the new recording of volume 1, in a
  // minute that begins in it.
  uint64_t target = 0;
  for (uint64_t k = reusedFirst + 2; k < last && !target; ++k) {
    if (s.Camera(k) != 0 || placed.volumeOf[k] != 1) continue;
    const SYSTEMTIME t = s.Time(k);
    if (t.wSecond == 0 && placed.volumeOf[k - 2] == 1) target = k;
  }
  ASSERT_NE(target, 0u) << "no minute begins in the reused volume";
  at = s.Time(target);
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kAtOrAfterSecond, &at, &h, nullptr), 1)
      << "the new recording of the reused volume is found";
  auto seen = Current(reader, s);
  ASSERT_TRUE(seen) << "its header and bytes are one frame's";
  EXPECT_EQ(seen->n, target);
  EXPECT_TRUE(SameTime(h.time, at));

  // The saved place of that frame leads to it.
  ASSERT_EQ(placeReader.MovePositionDirect(placed.placeOf[target].first.c_str(), 0,
                                           placed.placeOf[target].second, &h, nullptr),
            1);
  seen = Current(placeReader, s);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->n, target);

  // Stepping back from it crosses into the volume recorded before, frame by
  // frame of camera 0; stepping on reaches the last frame saved.
  uint64_t expected = target;
  while (reader.MovePreviousPosition(&h, nullptr) == 0) {
    seen = Current(reader, s);
    ASSERT_TRUE(seen);
    if (seen->carried) continue;
    expected -= 2;
    ASSERT_EQ(seen->n, expected);
    ASSERT_TRUE(placed.Kept(seen->n));
    if (placed.volumeOf[seen->n] != 1) break;
  }
  EXPECT_LT(expected, reusedFirst) << "the walk back left the reused volume";
  at = s.Time(target);
  ASSERT_EQ(reader.MoveFirstPosition(0, kAllCameras, kAtOrAfterSecond, &at, &h, nullptr), 1);
  expected = target;
  while (reader.MoveNextPosition(&h, nullptr) == 0) {
    seen = Current(reader, s);
    ASSERT_TRUE(seen);
    if (seen->carried) continue;
    ASSERT_EQ(seen->n, ++expected);
  }
  EXPECT_EQ(expected, last);

  // The overwritten start is not found; the hour's first frame is the
  // oldest kept, and nothing before it is left to step back to.
  at = s.start;
  EXPECT_EQ(reader.MoveFirstPosition(0, 0, kFirstOfMinute, &at, &h, nullptr), 0);
  ASSERT_EQ(reader.MoveFirstPosition(0, 0, kFirstOfHour, &at, &h, nullptr), 1);
  do {
    seen = Current(reader, s);
    ASSERT_TRUE(seen);
    if (!seen->carried) {
      EXPECT_TRUE(placed.Kept(seen->n)) << "frame " << seen->n << " was overwritten";
    }
  } while (reader.MovePreviousPosition(&h, nullptr) == 0);
}

}  // namespace
}  // namespace recstore::testing
