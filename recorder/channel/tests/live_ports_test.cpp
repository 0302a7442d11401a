// The recording path over the real ports: the shared feed and the database
// of a fresh system folder.

#include "recorder/channel/live_ports.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codecs/encoder_pool.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/systime.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/channel/channel_recorder.h"
#include "recorder/channel/tests/channel_fakes.h"

namespace channel {
namespace {

using namespace channel::testing;

class LivePortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recstore::StoreOptions options;
    options.drives = "D";
    options.slotsPerDisk = 8;
    options.volumeBytes = 256u << 10;
    options.flushThread = false;
    database_.SetStoreOptions(options);
    ASSERT_EQ(database_.CheckDataBase(), 0);
    ASSERT_EQ(database_.OpenSaveDataBase(), 1);
    camera_.use = 1;
    for (auto& day : camera_.schedule)
      for (int& h : day) h = 2;  // while a sensor is on
  }
  void TearDown() override { SHF_Close(); }

  int Frame(CChannelRecorder& recorder, int kind, const std::string& bytes) {
    clock_.now.wMilliseconds = static_cast<uint16_t>(clock_.now.wMilliseconds + 40);
    clock_.tick += 40;
    std::string copy = bytes;
    return recorder.OnEncodedFrame(1, 0, 0, kind, reinterpret_cast<uint8_t*>(copy.data()), 352,
                                   240, static_cast<uint32_t>(copy.size()), 0);
  }

  // Channel 7 as a network camera (its pictures encoded here) that records
  // at every hour.
  void StartNetworkCamera() {
    camera_.type = 1;
    camera_.compressRate = 80;
    for (auto& day : camera_.schedule)
      for (int& h : day) h = 1;
    ASSERT_EQ(encoders_.Init(), 1);
    network_.Init(7, &system_, &camera_, &encoders_, ChannelPorts{&store_, &feed_, &clock_});
    network_.SetEnabled(true);
  }

  TempRoot root_;
  recstore::CMP4DB database_;
  DatabasePort store_{database_};
  CEncoderPool encoders_;
  CChannelRecorder network_;
  dvr::config::tagSYSTEM_CONFIG system_;
  dvr::config::tagCAMERA_CONFIG camera_;
  FakeClock clock_;
  SharedFeedPort feed_;
};

TEST_F(LivePortsTest, KeyFrameReadBackFromTheFeedIsStoredBeforeItsInterFrame) {
  DatabasePort store(database_);
  CChannelRecorder recorder;
  recorder.Init(5, &system_, &camera_, nullptr, ChannelPorts{&store, &feed_, &clock_});
  recorder.SetEnabled(true);

  ASSERT_EQ(Frame(recorder, kKeyFrame, "KEY-FRAME-0"), 1);  // published, not stored
  ASSERT_EQ(Frame(recorder, kInterFrame, "inter-1"), 1);
  recorder.SetSensorMark(1);
  ASSERT_EQ(Frame(recorder, kInterFrame, "inter-2"), 1);
  EXPECT_TRUE(recorder.lastFrameStored());
  database_.CloseSaveDataBase();

  // The feed holds the latest frame and the key frame.
  tagLIVE_ENCODE_INFO info{};
  char buffer[64] = {};
  ASSERT_NE(SHF_ReadCurrentEncodeInfoEx(5, 0, &info, buffer, sizeof buffer, nullptr, 0), 0);
  EXPECT_EQ(std::string(buffer, info.dataLength), "inter-2");
  EXPECT_EQ(info.sequence, 2u);
  ASSERT_NE(SHF_ReadCurrentEncodeInfoEx(5, 1, &info, buffer, sizeof buffer, nullptr, 0), 0);
  EXPECT_EQ(std::string(buffer, info.dataLength), "KEY-FRAME-0");

  // The database holds the key frame (stored out of turn), then the frame.
  recstore::CMP4DB reader;
  ASSERT_NE(reader.OpenSearchDataBase(), 0);
  SYSTEMTIME at = clock_.now;
  tagSAVEPARAM h{};
  ASSERT_NE(reader.MoveFirstPosition(0, 5, recstore::kFirstOfMinute, &at, &h, nullptr), 0);
  std::vector<std::pair<int, std::string>> stored;
  do {
    ASSERT_NE(reader.GetCurrentHeader(&h, nullptr), 0);
    std::string data(h.dataLength, '\0');
    recstore::tagDB_DATA_POS place{};
    ASSERT_NE(reader.GetCurrentData(data.data(), h.dataLength, nullptr, 0, &place), 0);
    EXPECT_EQ(h.camera, 5);
    EXPECT_EQ(h.mode, 2);
    EXPECT_EQ(h.event, 2);
    stored.emplace_back(h.keyFrame, data);
  } while (reader.MoveNextPosition(nullptr, nullptr) == 0);
  EXPECT_EQ(stored, (std::vector<std::pair<int, std::string>>{{2, "KEY-FRAME-0"}, {0, "inter-2"}}));
}

TEST_F(LivePortsTest, NetworkPicturesAreEncodedPublishedAndDecodedAgain) {
  StartNetworkCamera();
  CChannelRecorder& recorder = network_;

  std::vector<uint8_t> grey(352 * 240 * 3, 100);
  for (int i = 0; i < 3; ++i) {
    clock_.tick += 100;
    ASSERT_EQ(recorder.OnEncodedFrame(0, 0, 0, kKeyFrame, grey.data(), 352, 240,
                                      uint32_t(grey.size()), 0), 1);
    EXPECT_TRUE(recorder.lastFrameStored());
  }
  // A picture shorter than its size is neither encoded nor stored.
  ASSERT_EQ(recorder.OnEncodedFrame(0, 0, 0, kKeyFrame, grey.data(), 352, 240,
                                    uint32_t(grey.size() - 3), 0), 1);
  EXPECT_FALSE(recorder.lastFrameStored());

  tagLIVE_ENCODE_INFO info{};
  std::vector<uint8_t> frame(256 * 1024);
  ASSERT_NE(SHF_ReadCurrentEncodeInfoEx(7, 1, &info, frame.data(), uint32_t(frame.size()), nullptr, 0), 0);
  EXPECT_EQ(info.codec, 6);  // software-encoded
  EXPECT_EQ(info.keyFrame, 1);
  EXPECT_EQ(info.width, 352);

  std::vector<uint8_t> rgb;
  int width = 0, height = 0, flag = -1;
  ASSERT_EQ(recorder.DecodeLivePicture(&rgb, &width, &height, &flag), 352 * 240 * 3);
  EXPECT_EQ(width, 352);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(flag, 0);
  EXPECT_NEAR(rgb[rgb.size() / 2], 100, 8);
  recorder.SetEnabled(false);
  EXPECT_EQ(recorder.DecodeLivePicture(&rgb, &width, &height, &flag), -1);
}

// A picture wider than 640 is reported 704 wide (the full D1 frame); the
// size given back stays that of the decoded picture.
TEST_F(LivePortsTest, WidePicturesAreReportedAs704Wide) {
  StartNetworkCamera();
  CChannelRecorder& recorder = network_;
  for (const int w : {640, 720}) {
    std::vector<uint8_t> grey(size_t(w) * 480 * 3, 100);
    clock_.tick += 100;
    ASSERT_EQ(recorder.OnEncodedFrame(0, 0, 0, kKeyFrame, grey.data(), w, 480,
                                      uint32_t(grey.size()), 0), 1);
    std::vector<uint8_t> rgb;
    int width = 0, height = 0, flag = -1;
    EXPECT_EQ(recorder.DecodeLivePicture(&rgb, &width, &height, &flag), w * 480 * 3);
    EXPECT_EQ(width, w > 640 ? 704 : w);
    EXPECT_EQ(height, 480);
  }
}

// The system clock reads the local time as the system gives it, also for the
// many readings within one second and across a second's turn.
TEST(SystemClockTest, ReadsTheLocalTimeAtEveryReading) {
  auto asMs = [](const SYSTEMTIME& t) {
    return ((int64_t(t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60000 + t.wSecond * 1000 +
           t.wMilliseconds;
  };
  SystemClock& clock = SystemClock::Instance();
  for (int reading = 0; reading < 3000; ++reading) {
    const SYSTEMTIME before = win::GetLocalTime();
    const SYSTEMTIME now = clock.Now();
    const SYSTEMTIME after = win::GetLocalTime();
    if (before.wDay != after.wDay) continue;  // midnight passed
    ASSERT_EQ(now.wYear, before.wYear);
    ASSERT_EQ(now.wMonth, before.wMonth);
    ASSERT_EQ(now.wDayOfWeek, before.wDayOfWeek);
    ASSERT_LE(asMs(before), asMs(now));
    ASSERT_LE(asMs(now), asMs(after));
    if (reading % 100 == 0) win::Sleep(40);  // 1.2 s of readings: across a second's turn
  }
}

}  // namespace
}  // namespace channel
