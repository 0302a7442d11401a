// The clip window's engine on the shared recording (4 cameras, 2026-03-28
// 23:58 to 2026-03-29 00:02): the hour test, the seek, play forward to the
// day's end at the fastest speed and backward at the slowest, each checked
// against the database's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "eventplayer/event_play_engine.h"
#include "platform/recstore/mp4db.h"
#include "platform/recstore/tests/test_support.h"
#include "platform/win/systime.h"
#include "replay/engine/tests/replay_recording.h"

namespace eventplayer {
namespace {

using recstore::tagDB_DATA_POS;
using recstore::tagTEXT_HEADER;
using recstore::testing::MakeTime;

int64_t Ms(const SYSTEMTIME& t) {
  return int64_t(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
}

// The pictures (no sound, no key frame stored again) of a camera's day,
// as the database's reader walks them.
std::vector<tagSAVEPARAM> DayPictures(int camera, const SYSTEMTIME& day) {
  recstore::CMP4DB db;
  std::vector<tagSAVEPARAM> frames;
  if (db.OpenSearchDataBase() != 1) return frames;
  tagSAVEPARAM h{};
  if (db.MoveFirstPosition(0, camera, recstore::kFirstOfDay, &day, &h, nullptr) == 0) return frames;
  do {
    if (!db.GetCurrentHeader(&h, nullptr)) break;
    if (h.keyFrame == 2) continue;
    if (h.time.wDay != day.wDay) break;
    if (h.audio == 0) frames.push_back(h);
  } while (db.MoveNextPosition(nullptr, nullptr) == 0);
  return frames;
}

int Collect(void* user, const tagSAVEPARAM* header, const uint8_t*, const tagTEXT_HEADER*,
            const char*, int width, int, const tagDB_DATA_POS*) {
  EXPECT_EQ(width, 352);
  static_cast<std::vector<tagSAVEPARAM>*>(user)->push_back(*header);
  return 1;
}

class RecordedClip : public replay::testing::RecordedTest {
 protected:
  void SetUp() override {
    replay::testing::RecordedTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(engine_.Open());
    engine_.SetFrameCallback(&shown_, Collect);
  }
  CEventPlayEngine engine_{replay::PostFilterSettings{}};
  std::vector<tagSAVEPARAM> shown_;
};

TEST_F(RecordedClip, TheHourTestAndTheSeekFindTheCamerasFrameAtOrBeforeTheSecond) {
  EXPECT_TRUE(engine_.HasRecordingAt(MakeTime(2026, 3, 28, 23, 59, 59), 2));
  EXPECT_TRUE(engine_.HasRecordingAt(MakeTime(2026, 3, 29, 0, 1, 0), 2));
  EXPECT_FALSE(engine_.HasRecordingAt(MakeTime(2026, 3, 28, 22, 0, 0), 2));
  EXPECT_FALSE(engine_.HasRecordingAt(MakeTime(2026, 3, 28, 23, 59, 59), 7));

  // A second that holds frames of camera 2 shows its first one; a second
  // inside camera 3's video loss (100 s after midnight) shows the last frame
  // before the loss.
  struct Case {
    int camera;
    SYSTEMTIME day;
    int64_t second;
  };
  const std::vector<tagSAVEPARAM> day2 = DayPictures(2, MakeTime(2026, 3, 28, 0, 0, 0));
  ASSERT_GT(day2.size(), 20u);
  const std::vector<tagSAVEPARAM> day3 =
      DayPictures(replay::testing::kCutCamera, MakeTime(2026, 3, 29, 0, 0, 0));
  int64_t lossStart = -1;
  for (size_t i = 1; i < day3.size() && lossStart < 0; ++i)
    if (Ms(day3[i].time) - Ms(day3[i - 1].time) > 50'000) lossStart = Ms(day3[i - 1].time);
  ASSERT_GT(lossStart, 0) << "camera 3 lost its video for 100 s";
  // A second of the loss in the minute it begins (the seek looks for the
  // minute first); none is left when the last frame falls in second 59.
  const int64_t lossSecond = lossStart / 1000;
  const int64_t intoLoss = std::min<int64_t>(20, 59 - lossSecond % 60);
  const Case cases[] = {
      {2, MakeTime(2026, 3, 28, 0, 0, 0), Ms(day2[day2.size() / 2].time) / 1000},
      {replay::testing::kCutCamera, MakeTime(2026, 3, 29, 0, 0, 0), lossSecond + intoLoss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    int64_t want = -1;
    for (const tagSAVEPARAM& h : DayPictures(c.camera, c.day)) {
      if (Ms(h.time) / 1000 > c.second) break;
      if (Ms(h.time) / 1000 < c.second || want / 1000 != c.second) want = Ms(h.time);
    }
    shown_.clear();
    ASSERT_TRUE(engine_.JumpTo(win::SystemTimeFromTimeT(std::time_t(c.second)), c.camera));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].camera, c.camera);
    EXPECT_EQ(Ms(shown_[0].time), want);
  }
  if (intoLoss > 0) {
    EXPECT_EQ(Ms(shown_[0].time), lossStart) << "the last frame before the loss";
  }
}

TEST_F(RecordedClip, PlayForwardAtTheFastestSpeedStopsAtTheDaysEndAndForgetsTheDecoders) {
  ASSERT_TRUE(engine_.JumpTo(MakeTime(2026, 3, 28, 23, 59, 50), 0));
  ASSERT_EQ(shown_.size(), 1u);
  int steps = 0;
  while (engine_.Step(true, 8)) ++steps;
  ASSERT_GT(steps, 0);
  const std::vector<tagSAVEPARAM> day = DayPictures(0, MakeTime(2026, 3, 28, 0, 0, 0));
  ASSERT_FALSE(day.empty());
  for (const tagSAVEPARAM& h : shown_) {
    EXPECT_EQ(h.camera, 0);
    EXPECT_EQ(h.time.wDay, 28);
  }
  // Every 8th frame and every key frame of the rest of the day.
  size_t taken = 0, keys = 0;
  for (const tagSAVEPARAM& h : day)
    if (Ms(h.time) > Ms(shown_[0].time)) {
      ++taken;
      keys += h.keyFrame == 1;
    }
  EXPECT_LE(size_t(steps), taken / 8 + keys + 1);
  EXPECT_GE(size_t(steps), taken / 8);
  EXPECT_GE(Ms(shown_.back().time), Ms(day.back().time) - 8 * 1000);
  EXPECT_FALSE(engine_.IsForwardPrimed(0));
  EXPECT_FALSE(engine_.IsBackwardPrimed(0));
  EXPECT_FALSE(engine_.Step(true, 8)) << "it stays at the day's end";
  // One set-up at most for the camera's one stream size.
  EXPECT_LE(engine_.decoders().Setups(0), 1);
}

TEST_F(RecordedClip, PlayBackwardAtTheSlowestSpeedShowsEveryFrameInFallingTime) {
  ASSERT_TRUE(engine_.JumpTo(MakeTime(2026, 3, 29, 0, 1, 0), 0));
  ASSERT_EQ(shown_.size(), 1u);
  const int64_t landed = Ms(shown_[0].time);
  while (engine_.Step(false, -5)) {
  }
  std::vector<int64_t> want, got;
  const std::vector<tagSAVEPARAM> day = DayPictures(0, MakeTime(2026, 3, 29, 0, 0, 0));
  for (auto h = day.rbegin(); h != day.rend(); ++h)
    if (Ms(h->time) < landed) want.push_back(Ms(h->time));
  for (size_t i = 1; i < shown_.size(); ++i) got.push_back(Ms(shown_[i].time));
  ASSERT_GT(want.size(), 20u);
  EXPECT_EQ(got, want);
  EXPECT_LE(engine_.decoders().Setups(0), 1);
}

TEST_F(RecordedClip, TheSeventhSpeedShowsEverySecondFrameAndEveryKeyFrame) {
  ASSERT_TRUE(engine_.JumpTo(MakeTime(2026, 3, 28, 23, 59, 0), 1));
  ASSERT_EQ(shown_.size(), 1u);
  const int64_t landed = Ms(shown_[0].time);
  while (engine_.Step(true, 2)) {
  }
  std::vector<tagSAVEPARAM> stored = DayPictures(1, MakeTime(2026, 3, 28, 0, 0, 0));
  std::erase_if(stored, [&](const tagSAVEPARAM& h) { return Ms(h.time) <= landed; });
  ASSERT_GT(stored.size(), 40u);
  // Where each shown frame lies among the stored ones.
  std::vector<size_t> places;
  size_t k = 0;
  for (size_t i = 1; i < shown_.size(); ++i) {
    while (k < stored.size() && Ms(stored[k].time) != Ms(shown_[i].time)) ++k;
    ASSERT_LT(k, stored.size()) << "shown frames are stored frames, in order";
    places.push_back(k);
  }
  size_t previous = 0, deltas = 0;
  for (size_t p : places) {
    if (stored[p].keyFrame == 0) {
      EXPECT_LE(p - previous, 2u) << "at most one frame left out";
      ++deltas;
    }
    previous = p;
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i].keyFrame == 1) {
      EXPECT_NE(std::find(places.begin(), places.end(), i), places.end()) << "key frame " << i;
    }
  }
  EXPECT_LE(deltas, stored.size() / 2 + 1);
  EXPECT_LT(places.size(), stored.size()) << "not every frame";
}

}  // namespace
}  // namespace eventplayer
