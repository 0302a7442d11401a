// The motion search on a real recording of the simulated board: hits where
// and when the box moved, none over still colour bars, the worker's walk
// (start hour without recording, across midnight, skips that stop at key
// frames, decode-only key frames never listed), results read back, stills.
#include <fstream>
#include <set>

#include "platform/codecs/jpeg.h"
#include "tools/dvrrecord/child_process.h"
#include "sifter/search_engine.h"
#include "sifter/tests/search_run.h"
#include "sifter/tests/sifter_recording.h"

namespace sifter {
namespace {

using testing::At;
using testing::Hit;
using testing::Ms;
using testing::Search;
using testing::SearchRecordingTest;

MotionSearch Overnight(std::vector<PaneRect> areas) {
  MotionSearch search;
  search.camera = 0;
  search.start = At(2026, 3, 28, 23, 0);
  search.end = At(2026, 3, 29, 1, 0);
  search.areas = std::move(areas);
  return search;
}

class RecordedSearch : public SearchRecordingTest {
 protected:
  void SetUp() override {
    testing::SearchRecordingTest::SetUp();
    ASSERT_EQ(engine.Init(352, 240), 1);
  }
  CSearchEngine engine;
};

TEST_F(RecordedSearch, HitsWhereAndWhenTheBoxMoved) {
  MotionSearch search = Overnight({{20, 20, 80, 60}});
  search.sensitivity = 90;  // more than 20 changed blocks: the moving patch
  const std::vector<Hit> hits = Search(engine, search);
  ASSERT_GT(hits.size(), 3u);
  EXPECT_EQ(engine.status(), kStateRangeEnd);
  // The first frame is compared with zero means; the capture began there.
  const int64_t began = Ms(hits.front().header.time);
  int inPeriod[3] = {};
  for (size_t i = 1; i < hits.size(); ++i) {
    const int64_t at = Ms(hits[i].header.time) - began;
    bool inside = false;
    for (int p = 0; p < 3; ++p)
      if (at >= testing::kMotionAt[p] * 1000 - 2000 &&
          at <= (testing::kMotionAt[p] + testing::kMotionSeconds) * 1000 + 2000) {
        inside = true;
        ++inPeriod[p];
      }
    EXPECT_TRUE(inside) << at << " ms after the capture began";
  }
  for (int p = 0; p < 3; ++p) EXPECT_GT(inPeriod[p], 5) << p;
  // The periods straddle midnight: the search walked into the next day.
  EXPECT_EQ(hits.back().header.time.wDay, 29);

  // Still colour bars elsewhere: only the first frame's comparison with zero.
  search.areas = {{200, 20, 340, 100}};
  EXPECT_EQ(Search(engine, search).size(), 1u);

  // The moving box's band: hits throughout.
  search.areas = {{0, 150, 352, 190}};
  search.sensitivity = 80;
  std::set<int> minutes;
  for (const Hit& h : Search(engine, search)) minutes.insert(h.header.time.wMinute);
  for (int minute : {56, 57, 58, 59, 0, 1, 2, 3}) EXPECT_TRUE(minutes.contains(minute)) << minute;
}

TEST_F(RecordedSearch, TheWalkFromADayWithoutRecordingAndItsSkips) {
  // From a day without recording: the search starts at the first recorded
  // minute of the next day that holds some.
  MotionSearch search = Overnight({});
  search.start = At(2026, 3, 27, 22, 0);
  search.sensitivity = 100;
  search.rate = 100;  // every handed frame is a hit
  search.skip = 2;
  const std::vector<Hit> hits = Search(engine, search);
  ASSERT_FALSE(hits.empty());

  // Skip 2 hands over every third frame, but stops at each key frame: read
  // the camera's pictures in order and check the gaps between two hits.
  // (The recording's first minute is read from it: a slow start-up of the
  // recorder under the faked clock can begin it a minute late.)
  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  std::vector<std::pair<int64_t, int>> frames;  // time, key
  recstore::tagSAVEPARAM h{};
  const recstore::SYSTEMTIME day = At(2026, 3, 28, 0, 0);
  ASSERT_TRUE(reader.MoveFirstPosition(0, 0, recstore::kFirstOfDay, &day, &h, nullptr));
  EXPECT_EQ(hits.front().header.time.wDay, 28);
  EXPECT_EQ(hits.front().header.time.wHour, h.time.wHour);
  EXPECT_EQ(hits.front().header.time.wMinute, h.time.wMinute);
  do {
    if (h.audio == 0 && h.camera == 0) frames.push_back({Ms(h.time), h.keyFrame});
  } while (reader.MoveNextPosition(&h, nullptr) == recstore::kMoved && frames.size() < 400);
  reader.CloseSearchDataBase();
  size_t next = 0;
  int checked = 0;
  for (size_t i = 0; i + 1 < hits.size() && checked < 100; ++i) {
    const int64_t a = Ms(hits[i].header.time), b = Ms(hits[i + 1].header.time);
    while (next < frames.size() && frames[next].first < a) ++next;
    size_t j = next + 1;
    int between = 0;
    while (j < frames.size() && frames[j].first < b) {
      EXPECT_EQ(frames[j].second, 0) << "skipped a key frame at " << frames[j].first;
      ++between;
      ++j;
    }
    if (j >= frames.size()) break;
    EXPECT_LE(between, 2);
    if (frames[j].second == 0) {
      EXPECT_EQ(between, 2);
    }
    ++checked;
  }
  EXPECT_GT(checked, 50);

  // With the skip at the key-frame interval only key frames are compared.
  search.skip = 1000;
  for (const Hit& hit : Search(engine, search)) EXPECT_EQ(hit.header.keyFlag, 1);
}

TEST_F(RecordedSearch, ADecodeOnlyKeyFrameIsWrittenButNeverListed) {
  // Starting inside a group of pictures, the first frame needs its key frame.
  MotionSearch search = Overnight({});
  search.start = At(2026, 3, 28, 23, 58, 1);
  search.end = At(2026, 3, 28, 23, 58, 30);
  search.sensitivity = 100;
  search.rate = 100;
  const std::vector<Hit> hits = Search(engine, search);
  ASSERT_FALSE(hits.empty());
  for (const Hit& h : hits) EXPECT_NE(h.header.keyFlag, 2);
  const std::optional<ResultRecord> first = engine.results().Read(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->head.frame.keyFlag, 2);
  EXPECT_EQ(first->head.frame.listFlag, 0);
  EXPECT_EQ(first->head.keyFrameLink, -1);
  EXPECT_NE(hits.front().offset, 0);
}

TEST_F(RecordedSearch, AKeyFrameSharedByHitsIsDecodedOnce) {
  MotionSearch search = Overnight({{0, 150, 352, 190}});
  const std::vector<Hit> hits = Search(engine, search);
  // Three hits after the same key frame, none a key frame itself.
  std::vector<const Hit*> shared;
  for (size_t i = 0; i < hits.size() && shared.size() < 3; ++i) {
    const std::optional<tagRESULT_RECORD> head = engine.results().ReadHead(hits[i].offset);
    ASSERT_TRUE(head);
    if (head->keyFrameLink < 0) continue;
    if (!shared.empty() &&
        engine.results().ReadHead(shared.front()->offset)->keyFrameLink != head->keyFrameLink)
      shared.clear();
    shared.push_back(&hits[i]);
  }
  ASSERT_EQ(shared.size(), 3u);
  ASSERT_TRUE(engine.ShowRecord(hits.back().offset));  // another key frame's group
  const int before = engine.display().decodes();
  for (const Hit* hit : shared) ASSERT_TRUE(engine.ShowRecord(hit->offset));
  EXPECT_EQ(engine.display().decodes() - before, 4);  // the key frame once, then three hits
  EXPECT_FALSE(engine.ShowRecord(-1));
  EXPECT_EQ(engine.display().pictureLength(), 0u);
}

TEST_F(RecordedSearch, AStillOfARecordedFrame) {
  const std::vector<Hit> hits = Search(engine, Overnight({{20, 20, 80, 60}}));
  ASSERT_FALSE(hits.empty());
  ASSERT_TRUE(engine.ShowRecord(hits.front().offset));
  const std::filesystem::path folder =
      std::filesystem::path(std::getenv("DVR_TEST_BIN")).parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  const std::filesystem::path still = folder / "sifter-still.jpg";
  std::filesystem::remove(still);
  EXPECT_FALSE(engine.display().SaveStill(folder / "sifter-still.png"));  // not a .jpg name
  ASSERT_TRUE(engine.display().SaveStill(still));

  std::ifstream in(still, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint8_t> picture;
  int width = 0, height = 0;
  ASSERT_TRUE(codecs::DecodeJpeg(bytes.data(), bytes.size(), codecs::PixelLayout::Bgr24TopDown,
                                 picture, width, height));
  EXPECT_EQ(width, 352);
  EXPECT_EQ(height, 240);
  // Colour bars at the top: the first bar is white, the picture's bottom dark.
  auto grey = [&](int x, int y) {
    const uint8_t* p = &picture[(static_cast<size_t>(y) * width + x) * 3];
    return (p[0] + p[1] + p[2]) / 3;
  };
  EXPECT_GT(grey(20, 20), 150);
  EXPECT_LT(grey(200, 225), 100);

  const recording_run::ProgramOutput stamp = recording_run::RunProgram(
      std::filesystem::path(std::getenv("DVR_TEST_BIN")) / "dvrstamp", {still.string()});
  EXPECT_EQ(stamp.status, std::optional<int>(0)) << stamp.output;
  EXPECT_NE(stamp.output.find("camera: 1"), std::string::npos) << stamp.output;
  EXPECT_NE(stamp.output.find("check: matches"), std::string::npos) << stamp.output;
}

}  // namespace
}  // namespace sifter
