// The playback engine on a small database written here: the nearest
// recorded minute of a seek, a minute marked without a position, stored-
// position moves, long texts and headers without the marker.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/tests/test_support.h"
#include "common/playback/playback_engine.h"
#include "common/playback/tests/encoded_frames.h"

namespace replay {
namespace {

using recstore::testing::MakeTime;

// Holds copies, so a test can examine a frame after the engine call that showed it has returned.
struct Shown {
  tagSAVEPARAM header;
  tagDB_DATA_POS place;
  std::string text;
};

// `user` must be the vector registered with the callback; the text is copied up to its terminating
// zero.
int Collect(void* user, const tagSAVEPARAM* header, const uint8_t*, const tagTEXT_HEADER*,
            const char* text, int, int, const tagDB_DATA_POS* place) {
  static_cast<std::vector<Shown>*>(user)->push_back({*header, *place, text});
  return 1;
}

constexpr int kCamera = 0;
constexpr int kHour = 10;
constexpr int kFrames = 6;  // a minute's frames, 5 s apart, a key frame first

// The order is Record, then LosePosition if wanted, then Open: the files are written and altered
// before the engine reads them.
class SmallStorePlayback : public recstore::testing::StoreTest {
 protected:
  // Frames of camera 0 in the given minutes of 2026-03-28 10:00; the last
  // frame of the first minute carries `text`.
  void Record(std::initializer_list<int> minutes, const std::string& text = {}) {
    // The key interval equals the frame count, so the interval asks for no second key frame within
    // a minute. The one stream is stored again for each minute.
    const std::vector<testing::EncodedFrame> stream = testing::EncodeStream(352, 240, kFrames, kFrames);
    ASSERT_EQ(stream.size(), size_t(kFrames));
    recstore::CMP4DB db;
    db.SetStoreOptions(recstore::testing::SmallStore());
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    bool first = true;
    for (int minute : minutes) {
      for (int i = 0; i < kFrames; ++i) {
        const testing::EncodedFrame& f = stream[size_t(i)];
        tagSAVEPARAM h = testing::PictureHeader(kCamera, 6, 7, f.key, uint32_t(f.data.size()));
        h.time = MakeTime(2026, 3, 28, kHour, minute, i * 5);
        h.mode = 1;
        tagTEXT_HEADER th{};
        const bool withText = first && i == kFrames - 1 && !text.empty();
        if (withText) {
          th.marker = recstore::kRecordMarker;
          th.textLength = uint32_t(text.size());
          // PictureHeader counted the frame data only; the text's bytes are added here.
          h.totalLength = h.dataLength + th.textLength;
        }
        ASSERT_EQ(db.SaveImageToDB(&h, f.data.data(), withText ? &th : nullptr,
                                   withText ? text.data() : nullptr),
                  1);
      }
      first = false;
    }
    db.CloseSaveDataBase();
  }
  // Points the day-index slot of a minute at no table: the minute stays
  // marked, but holds no position.
  static void LosePosition(int minute) {
    const auto file = recstore::DayIndexPath(recstore::DriveDataFolder('D'), 2026, 3, 28);
    // Opening for input and output keeps the file's contents, where output alone would truncate
    // it. It also creates nothing, so a missing index file fails the check below.
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(std::streamoff(recstore::DayIndexOffset(recstore::DayIndexEntry(kCamera, kHour, minute)) + 4));
    const uint32_t nowhere = 8;
    io.write(reinterpret_cast<const char*>(&nowhere), sizeof nowhere);
    ASSERT_TRUE(io.good());
  }
  void Open() {
    ASSERT_EQ(engine_.OpenDatabase(nullptr), 1);
    engine_.SetFrameCallback(&shown_, Collect);
    engine_.SetNotice([this](int text) { notices_.push_back(text); });
    const int camera = kCamera;
    engine_.SetCameraList(1, &camera);
  }
  // Gives minute x 100 + second of the frame found, so 10:14:25 is 1425, or -1 when the seek
  // fails. Clearing the list first means that only this seek's frame is counted.
  int SeekMinute(int minute, int second = 30) {
    shown_.clear();
    tagSAVEPARAM header{};
    const int result = engine_.SeekToTime(MakeTime(2026, 3, 28, kHour, minute, second), kCamera, &header);
    if (result == 0) return -1;
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_EQ(header.time.wMinute, shown_.back().header.time.wMinute);
    return header.time.wMinute * 100 + header.time.wSecond;
  }

  // Settings are given here because the constructor without arguments reads them from Replay.ini.
  CPlaybackEngine engine_{PostFilterSettings{}};
  std::vector<Shown> shown_;
  std::vector<int> notices_;
};

// Minutes 10 and 14 are both 2 away from 12, so 10 wins; from 13 they are 3 and 1 away, so 14
// does. A lone 0 is 59 away from 59 and does not count, while 58 is 1 away and does.
TEST(FindNearestMinute, TheNearestMarkedMinuteTiesToTheEarlier) {
  struct Case {
    std::vector<int> marked;
    int minute, nearest;
  } const cases[] = {
      {{10, 14}, 12, 10}, {{10, 14}, 13, 14}, {{10, 14}, 11, 10}, {{10, 14}, 0, 10},
      {{}, 5, -1},        {{0}, 59, -1},      {{59}, 0, -1},      {{1, 59}, 30, 1},
      {{30}, 30, 30},     {{0, 58}, 59, 58},
  };
  for (const Case& c : cases) {
    uint8_t map[60] = {};
    for (int m : c.marked) map[m] = 1;
    EXPECT_EQ(CPlaybackEngine::FindNearestMinute(map, c.minute), c.nearest) << c.minute;
  }
}

TEST_F(SmallStorePlayback, ASeekIntoAnUnrecordedMinuteLandsOnTheNearestRecordedOne) {
  Record({10, 14});
  Open();
  EXPECT_EQ(SeekMinute(10, 12), 1010) << "at or before the second";
  // A seek sent to another minute is expected at that minute's first frame: second 30 within
  // minute 10 itself would give 1025, not 1000.
  EXPECT_EQ(SeekMinute(11), 1000);
  EXPECT_EQ(SeekMinute(12), 1000) << "a tie goes to the earlier minute";
  EXPECT_EQ(SeekMinute(13), 1400);
  EXPECT_EQ(SeekMinute(40), 1400);
  EXPECT_EQ(SeekMinute(14, 59), 1425);
  // The nearest minute is sought within the hour only: 10:14 is 46 minutes before 11:00 and is
  // still not used.
  EXPECT_EQ(engine_.SeekToTime(MakeTime(2026, 3, 28, 11, 0, 0), kCamera, nullptr), 0);
}

TEST_F(SmallStorePlayback, AMarkedMinuteWithoutAPositionFindsNoFrame) {
  Record({10, 14});
  LosePosition(14);
  Open();
  uint8_t minutes[60] = {};
  // Minute bytes are read for the day last loaded, so this call has to come first.
  ASSERT_NE(engine_.LoadDateInformation(2026, 3, 28, 0), 0);
  ASSERT_NE(engine_.LoadMinuteInformation(2026, 3, 28, kHour, kCamera, minutes, 0), 0);
  EXPECT_NE(minutes[14], 0);
  EXPECT_EQ(SeekMinute(14), -1);
  // Minute 14 is 1 away and 10 is 3 away; once 14 is chosen, its failure does not fall back to 10.
  EXPECT_EQ(SeekMinute(13), -1) << "the nearest minute has no position either";
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(SeekMinute(11), 1000);
}

TEST_F(SmallStorePlayback, AStoredPositionShowsItsFrameAndABadOneFails) {
  Record({10});
  Open();
  ASSERT_EQ(SeekMinute(10, 20), 1020);
  // A copy, because the next SeekMinute empties the list.
  const Shown bookmark = shown_.back();
  // Moves away from second 20, so the jump below has to change the position itself.
  ASSERT_EQ(SeekMinute(10, 0), 1000);

  shown_.clear();
  // With the camera no longer primed, the jump must decode from the key frame at second 0 to reach
  // second 20, yet only the target frame may be shown.
  engine_.ClearCameraPositions();
  tagSAVEPARAM header{};
  ASSERT_TRUE(engine_.MoveToStoredPosition(bookmark.place.disk, bookmark.place.volume,
                                           bookmark.place.position, &header));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_.back().header.time.wSecond, 20);
  EXPECT_EQ(header.time.wSecond, 20);
  EXPECT_TRUE(engine_.IsForwardPrimed(kCamera));

  // Each entry spoils one part of a good place: the position, the volume or the disk.
  struct Bad {
    uint32_t disk, volume, position;
  } const bad[] = {
      {bookmark.place.disk, bookmark.place.volume, bookmark.place.position + 8},
      {bookmark.place.disk, bookmark.place.volume + 1, bookmark.place.position},
      {7, bookmark.place.volume, bookmark.place.position},
  };
  for (const Bad& b : bad) {
    shown_.clear();
    // The successful jump left a valid marker here; without the reset the marker check below would
    // fail.
    header = {};
    EXPECT_FALSE(engine_.MoveToStoredPosition(b.disk, b.volume, b.position, &header));
    EXPECT_TRUE(shown_.empty());
    EXPECT_NE(header.marker, recstore::kRecordMarker);
  }
}

TEST_F(SmallStorePlayback, ALongTextIsCutToTheTextBufferAndABadHeaderIsRefused) {
  std::string text(6000, 'x');
  // A repeating alphabet makes a shifted or reordered text visible, which equal letters would
  // hide.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  Record({10}, text);
  Open();
  ASSERT_EQ(SeekMinute(10, 25), 1025);
  // 5,119 of the 6,000 characters remain, as the buffer's last byte is kept for the terminating
  // zero.
  EXPECT_EQ(shown_.back().text, text.substr(0, kTextBufferBytes - 1));

  tagSAVEPARAM header = shown_.back().header;
  header.marker = 0;
  EXPECT_FALSE(engine_.ShowCurrentFrame(&header, nullptr));
  // Comparing the whole list also proves that the seek before raised no notice.
  EXPECT_EQ(notices_, std::vector<int>{kTextBadHeader});
}

TEST_F(SmallStorePlayback, AClosedEngineAnswersNothingAndAFailedOpenIsTriedAgain) {
  CPlaybackEngine engine{PostFilterSettings{}};
  EXPECT_EQ(engine.OpenDatabase(nullptr), 0) << "nothing recorded yet";
  Record({10});
  EXPECT_FALSE(engine.IsOpen());
  EXPECT_TRUE(engine.IsBufferReady());
  EXPECT_FALSE(engine.IsOpen());
  tagSAVEPARAM header{};
  // A valid marker, so that the refusals below come from the closed database and not from the
  // header check.
  header.marker = recstore::kRecordMarker;
  EXPECT_EQ(engine.SeekToTime(MakeTime(2026, 3, 28, kHour, 10, 0), kCamera, &header), 0);
  EXPECT_FALSE(engine.ShowCurrentFrame(&header, nullptr));
  // On an open engine FALSE means a frame was shown; a closed one answers FALSE too, so the result
  // alone does not prove a picture.
  EXPECT_FALSE(engine.StepForward(1));
  EXPECT_FALSE(engine.StepBackward(1));
  EXPECT_FALSE(engine.MoveToStoredPosition(0, 1, 584, &header));
  EXPECT_EQ(engine.HasRecordingAt(MakeTime(2026, 3, 28, kHour, 10, 0), kCamera), 0);
  ASSERT_EQ(engine.OpenDatabase(nullptr), 1);
  EXPECT_EQ(engine.HasRecordingAt(MakeTime(2026, 3, 28, kHour, 10, 0), kCamera), 1);
  // Another database (a backup folder) is opened in its place.
  EXPECT_EQ(engine.OpenDatabase((root_ / "no-such-backup").c_str()), 0);
  // The open that failed has still closed the database that was open before it.
  EXPECT_FALSE(engine.IsOpen());
  const std::string folder = recstore::DriveDataFolder('D').string();
  ASSERT_EQ(engine.OpenDatabase(folder.c_str()), 1);
  EXPECT_EQ(engine.HasRecordingAt(MakeTime(2026, 3, 28, kHour + 1, 10, 0), kCamera), 0);
  // The day map has 768 cells, 32 cameras of 24 hours, so camera 40 is out of range and answers 0.
  EXPECT_EQ(engine.HasRecordingAt(MakeTime(2026, 3, 28, kHour, 10, 0), 40), 0);
  EXPECT_EQ(engine.GetHourCell(kHour, 40), 0);
  engine.CloseDatabase();
  EXPECT_EQ(engine.HasRecordingAt(MakeTime(2026, 3, 28, kHour, 10, 0), kCamera), 0);
}

}  // namespace
}  // namespace replay
