// The playback engine on a real recording (replay_recording.h): seeks,
// forward walks over the volume changes and midnight, the frame skip and a
// camera's video loss, each checked against the database's own reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "platform/recstore/tests/test_support.h"
#include "common/playback/playback_engine.h"
#include "replay/engine/tests/replay_recording.h"

namespace replay {
namespace {

using recstore::testing::MakeTime;
using testing::kCutCamera;

int64_t Ms(const SYSTEMTIME& t) {
  return int64_t(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The picture headers of a camera in the database's order from its first
// frame of the day `from` falls on, up to the end of that day (key frames
// stored again included, as the database walks them).
std::vector<tagSAVEPARAM> StoredPictures(int camera, const SYSTEMTIME& from) {
  recstore::CMP4DB db;
  std::vector<tagSAVEPARAM> frames;
  if (db.OpenSearchDataBase() != 1) return frames;
  tagSAVEPARAM h{};
  if (db.MoveFirstPosition(0, camera, recstore::kFirstOfDay, &from, &h, nullptr) == 0)
    return frames;
  do {
    if (!db.GetCurrentHeader(&h, nullptr)) break;
    if (h.keyFrame != 2 && !SameDay(h.time, from)) break;
    if (h.audio == 0) frames.push_back(h);
  } while (db.MoveNextPosition(nullptr, nullptr) == 0);
  return frames;
}

struct Shown {
  tagSAVEPARAM header;
  int width, height;
};

int Collect(void* user, const tagSAVEPARAM* header, const uint8_t*, const tagTEXT_HEADER*,
            const char*, int width, int height, const tagDB_DATA_POS*) {
  static_cast<std::vector<Shown>*>(user)->push_back({*header, width, height});
  return 1;
}

class RecordedPlayback : public testing::RecordedTest {
 protected:
  void SetUp() override {
    replay::testing::RecordedTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(engine_.OpenDatabase(nullptr), 1);
    engine_.SetFrameCallback(&shown_, Collect);
  }
  void ShowOnly(int camera) { engine_.SetCameraList(1, &camera); }

  CPlaybackEngine engine_{PostFilterSettings{}};
  std::vector<Shown> shown_;
};

TEST_F(RecordedPlayback, ForwardStepsOverEveryVolumeChangeShowEveryFrameInTimeOrder) {
  for (const SYSTEMTIME& day : {MakeTime(2026, 3, 28, 0, 0, 0), MakeTime(2026, 3, 29, 0, 0, 0)}) {
    SCOPED_TRACE(day.wDay);
    const std::vector<tagSAVEPARAM> stored = StoredPictures(0, day);
    ASSERT_GT(stored.size(), 50u);
    const int copies = int(std::count_if(stored.begin(), stored.end(),
                                         [](const tagSAVEPARAM& h) { return h.keyFrame == 2; }));
    EXPECT_GE(copies, 2) << "the day's recording spans several volumes";

    ShowOnly(0);
    shown_.clear();
    const SYSTEMTIME first = stored.front().keyFrame == 2 ? stored[1].time : stored.front().time;
    tagSAVEPARAM landed{};
    ASSERT_NE(engine_.SeekToTime(first, 0, &landed), 0);
    ASSERT_EQ(shown_.size(), 1u);
    const int decodedBefore = engine_.decoders().Pictures(0);
    int steps = 0;
    while (!engine_.StepForward(1)) ++steps;

    // Every stored picture after the landing one is shown once, in order;
    // the copies are decoded and not shown.
    std::vector<int64_t> want;
    bool after = false;
    int copiesWalked = 0;
    for (const tagSAVEPARAM& h : stored) {
      if (after && h.keyFrame == 2) ++copiesWalked;
      if (after && h.keyFrame != 2) want.push_back(Ms(h.time));
      after = after || (h.keyFrame != 2 && Ms(h.time) == Ms(landed.time));
    }
    std::vector<int64_t> got;
    for (size_t i = 1; i < shown_.size(); ++i) {
      EXPECT_NE(shown_[i].header.keyFrame, 2);
      EXPECT_EQ(shown_[i].width, 352);
      got.push_back(Ms(shown_[i].header.time));
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_EQ(steps, int(want.size()));
    EXPECT_EQ(engine_.decoders().Pictures(0) - decodedBefore, int(want.size()) + copiesWalked);
    if (day.wDay == 28) {
      // The walk stopped at midnight, on the day's last frame, and forgot
      // what the decoders hold; it stays stopped.
      EXPECT_FALSE(engine_.IsForwardPrimed(0));
      EXPECT_EQ(engine_.GetCurrentDay().wDay, 28);
      const size_t before = shown_.size();
      EXPECT_TRUE(engine_.StepForward(1));
      EXPECT_EQ(shown_.size(), before);
    }
  }
}

// The frames from a seek to 23:59:00 on, shown one by one.
std::vector<tagSAVEPARAM> StoredFrom(int camera, const SYSTEMTIME& at) {
  std::vector<tagSAVEPARAM> stored = StoredPictures(camera, at);
  std::erase_if(stored, [&](const tagSAVEPARAM& h) { return h.keyFrame == 2 || Ms(h.time) < Ms(at); });
  return stored;
}

TEST_F(RecordedPlayback, SkipValueOneShowsEveryFrameAndFourEveryFourthAndEveryKeyFrame) {
  // A second that holds a frame: at the faked clock's speed some seconds hold
  // none, and a seek to one of those shows the frame before it.
  const std::vector<tagSAVEPARAM> later = StoredFrom(1, MakeTime(2026, 3, 28, 23, 59, 0));
  ASSERT_FALSE(later.empty());
  SYSTEMTIME at = later.front().time;
  at.wMilliseconds = 0;
  const std::vector<tagSAVEPARAM> stored = StoredFrom(1, at);
  ASSERT_GT(stored.size(), 60u);
  ShowOnly(1);
  for (int n : {1, 4}) {
    SCOPED_TRACE(n);
    CPlaybackEngine engine{PostFilterSettings{}};
    ASSERT_EQ(engine.OpenDatabase(nullptr), 1);
    std::vector<Shown> shown;
    engine.SetFrameCallback(&shown, Collect);
    const int camera = 1;
    engine.SetCameraList(1, &camera);
    ASSERT_NE(engine.SeekToTime(at, camera, nullptr), 0);
    while (!engine.StepForward(n)) {
    }
    ASSERT_GT(shown.size(), 1u);
    ASSERT_EQ(Ms(shown.front().header.time), Ms(stored.front().time));
    // Where each shown frame lies among the stored ones.
    std::vector<size_t> places;
    size_t k = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
      while (k < stored.size() && Ms(stored[k].time) != Ms(shown[i].header.time)) ++k;
      ASSERT_LT(k, stored.size()) << "shown frames are stored frames, in order";
      places.push_back(k);
    }
    if (n == 1) {
      EXPECT_EQ(places.size(), stored.size() - 1);
      continue;
    }
    size_t keys = 0, previous = 0;
    for (size_t p : places) {
      const bool key = stored[p].keyFrame == 1;
      keys += key;
      if (!key) {
        EXPECT_LE(p - previous, size_t(n)) << "no more than n - 1 frames left out";
      }
      previous = p;
    }
    for (size_t i = 1; i < stored.size(); ++i) {
      if (stored[i].keyFrame == 1) {
        EXPECT_NE(std::find(places.begin(), places.end(), i), places.end()) << "key frame " << i;
      }
    }
    const size_t deltas = places.size() - keys;
    EXPECT_LE(deltas, stored.size() / n + 1);
    EXPECT_GE(deltas, (stored.size() - 1) / n - keys - 1);
  }
}

// The last stored picture of a camera before the first gap of more than
// 50 s (its video loss), and the one after it.
std::pair<tagSAVEPARAM, tagSAVEPARAM> AroundTheLoss(int camera) {
  std::vector<tagSAVEPARAM> stored = StoredPictures(camera, MakeTime(2026, 3, 29, 0, 0, 0));
  std::erase_if(stored, [](const tagSAVEPARAM& h) { return h.keyFrame == 2; });
  for (size_t i = 1; i < stored.size(); ++i)
    if (Ms(stored[i].time) - Ms(stored[i - 1].time) > 50'000) return {stored[i - 1], stored[i]};
  return {};
}

TEST_F(RecordedPlayback, ACameraStepsOverItsVideoLossOntoAKeyFrame) {
  const auto [before, after] = AroundTheLoss(kCutCamera);
  ASSERT_EQ(before.marker, recstore::kRecordMarker)
      << "camera " << kCutCamera << " lost its video for 100 s of the run";
  ShowOnly(kCutCamera);
  ASSERT_NE(engine_.SeekToTime(before.time, kCutCamera, nullptr), 0);
  ASSERT_FALSE(shown_.empty());
  EXPECT_LE(Ms(shown_.back().header.time), Ms(before.time)) << "the first frame of its second";
  while (Ms(shown_.back().header.time) <= Ms(before.time)) ASSERT_FALSE(engine_.StepForward(1));
  EXPECT_EQ(Ms(shown_.back().header.time), Ms(after.time));
  EXPECT_EQ(shown_.back().header.keyFrame, 1) << "the video comes back with a key frame";
}

TEST_F(RecordedPlayback, ASeekShowsTheFrameAtOrBeforeItsSecondOrTheNearestRecordedMinute) {
  const std::vector<tagSAVEPARAM> stored = StoredFrom(0, MakeTime(2026, 3, 28, 23, 58, 0));
  ASSERT_GT(stored.size(), 50u);
  // The first frame of a second (the one before it is of another second).
  size_t first = 10;
  while (first < stored.size() && stored[first].time.wSecond == stored[first - 1].time.wSecond)
    ++first;
  ASSERT_LT(first, stored.size());
  struct Case {
    int camera;
    SYSTEMTIME at;
    int64_t shows;
  };
  std::vector<Case> cases = {
      {0, stored[first].time, Ms(stored[first].time)},
      // No recording at 23:30: the nearest recorded minute of the hour.
      {0, MakeTime(2026, 3, 28, 23, 30, 10), Ms(stored.front().time)},
  };
  // A second inside the camera's loss, in the minute the loss began (when
  // the minute has such a second left).
  const auto [before, after] = AroundTheLoss(kCutCamera);
  ASSERT_EQ(before.marker, recstore::kRecordMarker);
  if (before.time.wSecond <= 57) {
    SYSTEMTIME inLoss = before.time;
    inLoss.wMilliseconds = 0;
    inLoss.wSecond = uint16_t(before.time.wSecond + 2);
    ASSERT_LT(Ms(inLoss), Ms(after.time));
    cases.push_back({kCutCamera, inLoss, Ms(before.time)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(Ms(c.at));
    shown_.clear();
    tagSAVEPARAM header{};
    ASSERT_NE(engine_.SeekToTime(c.at, c.camera, &header), 0);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(Ms(shown_.front().header.time), c.shows);
    EXPECT_EQ(Ms(header.time), c.shows);
    EXPECT_EQ(engine_.GetCurrentDay().wDay, c.at.wDay);
  }
  // An hour without a recording finds no frame.
  shown_.clear();
  EXPECT_EQ(engine_.SeekToTime(MakeTime(2026, 3, 28, 22, 30, 0), 0, nullptr), 0);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(RecordedPlayback, BackwardStepsStartFromAKeyFrameAgainAndWalkBackOverTheVolumeChanges) {
  const SYSTEMTIME day = MakeTime(2026, 3, 29, 0, 0, 0);
  std::vector<tagSAVEPARAM> stored = StoredPictures(2, day);
  std::erase_if(stored, [](const tagSAVEPARAM& h) { return h.keyFrame == 2; });
  ShowOnly(2);
  ASSERT_NE(engine_.SeekToTime(MakeTime(2026, 3, 29, 0, 1, 0), 2, nullptr), 0);
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(engine_.StepForward(1));
  EXPECT_TRUE(engine_.IsForwardPrimed(2));
  const int64_t reached = Ms(shown_.back().header.time);
  const size_t forward = shown_.size();

  ASSERT_FALSE(engine_.StepBackward(1));
  EXPECT_FALSE(engine_.IsForwardPrimed(2)) << "the decoder no longer holds the forward walk";
  while (!engine_.StepBackward(1)) {
  }
  // Every picture before the turn, back to the day's first, once each.
  std::vector<int64_t> want, got;
  for (auto h = stored.rbegin(); h != stored.rend(); ++h)
    if (Ms(h->time) < reached) want.push_back(Ms(h->time));
  for (size_t i = forward; i < shown_.size(); ++i) {
    EXPECT_NE(shown_[i].header.keyFrame, 2);
    got.push_back(Ms(shown_[i].header.time));
  }
  EXPECT_EQ(got, want);
  EXPECT_FALSE(engine_.IsBackwardPrimed(2)) << "the day is over";
}

TEST_F(RecordedPlayback, WithNoCameraChosenAStepShowsNothingAndEndsAtTheDaysEnd) {
  ShowOnly(1);
  ASSERT_NE(engine_.SeekToTime(MakeTime(2026, 3, 28, 23, 59, 30), 1, nullptr), 0);
  engine_.SetCameraList(0, nullptr);
  shown_.clear();
  EXPECT_TRUE(engine_.StepForward(1));
  EXPECT_TRUE(shown_.empty());
  // Not permitted is not shown either; overview mode shows every camera.
  ShowOnly(1);
  const uint8_t none[32] = {};
  engine_.SetCameraPermissions(none, 32);
  EXPECT_FALSE(engine_.IsCameraShown(1));
  engine_.SetViewMode(1);
  EXPECT_TRUE(engine_.IsCameraShown(1));
}

}  // namespace
}  // namespace replay
