// The remote motion search: the zones and the comparison on made-up
// pictures, and the search's messages on a recording of frames that do not
// decode (the walk goes on; only its end shows).

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "remotegate/motion_zones.h"
#include "remotegate/remote_motion_search.h"
#include "remotegate/tests/recorded_fixture.h"

using namespace rgate;
using namespace rgate::testing;

namespace {

TEST(MotionZones, ScaleToThePicture) {
  struct Case {
    uint8_t raw[4];
    int width, height;
    int top, left, right, bottom;
  } const cases[] = {
      {{1, 1, 66, 88}, 352, 240, 2, 5, 349, 238},
      {{0, 0, 0, 0}, 352, 240, 0, 0, 0, 0},
      {{10, 20, 255, 255}, 704, 480, 54, 211, 704, 480},  // right and bottom limited
  };
  for (const Case& c : cases) {
    MotionZone zone;
    std::memcpy(zone.raw, c.raw, 4);
    zone.ScaleTo(c.width, c.height);
    EXPECT_EQ(zone.top, c.top);
    EXPECT_EQ(zone.left, c.left);
    EXPECT_EQ(zone.right, c.right);
    EXPECT_EQ(zone.bottom, c.bottom);
  }
}

// A 64 x 64 picture, top row first, with `blocks` 4 x 4 blocks of the top
// block row (or of the bottom one) raised by `by`.
std::vector<uint8_t> Picture(int blocks, int by, bool bottomRow = false) {
  std::vector<uint8_t> p(64 * 64 * 3, 100);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < blocks * 4; ++x)
      for (int c = 0; c < 3; ++c)
        p[size_t(((bottomRow ? 63 - y : y) * 64 + x) * 3 + c)] += uint8_t(by);
  return p;
}

TEST(MotionComparer, MoreThanFifteenBlocksChangedByMoreThanTheThreshold) {
  struct Case {
    int sensitivity, blocks, by;
    bool hit;
  } const cases[] = {
      {100, 16, 1, true}, {100, 15, 1, false}, {100, 16, 0, false}, {0, 16, 100, false},
      {0, 16, 101, true}, {50, 16, 51, true},  {50, 16, 50, false},
  };
  const uint8_t noZones[28] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensitivity * 1000 + c.blocks * 10);
    CMotionComparer comparer;
    comparer.SetZones(noZones);
    const std::vector<uint8_t> still = Picture(0, 0), moved = Picture(c.blocks, c.by);
    EXPECT_FALSE(comparer.Compare(still.data(), 64, 64, c.sensitivity)) << "the first is only kept";
    EXPECT_EQ(comparer.Compare(moved.data(), 64, 64, c.sensitivity), c.hit);
  }
}

TEST(MotionComparer, ZoneRowsCountFromTheBottomOfThePicture) {
  // A zone over the lowest 4 rows of the client's grid: rows 0..3 from the
  // bottom of a 64-row picture.
  uint8_t zones[28] = {};
  zones[0] = 0;    // top
  zones[1] = 1;    // left
  zones[2] = 255;  // right
  zones[3] = 5;    // bottom: 5 x 64 x 4 / 354 = 3
  CMotionComparer comparer;
  comparer.SetZones(zones);
  ASSERT_EQ(comparer.ZoneCount(), 1);
  const std::vector<uint8_t> still = Picture(0, 0);
  const std::vector<uint8_t> top = Picture(16, 50), bottom = Picture(16, 50, true);
  comparer.Compare(still.data(), 64, 64, 100);
  EXPECT_FALSE(comparer.Compare(top.data(), 64, 64, 100)) << "outside the zone";
  comparer.Compare(still.data(), 64, 64, 100);
  EXPECT_TRUE(comparer.Compare(bottom.data(), 64, 64, 100));
  // The same picture stored bottom row first moves the top row instead.
  comparer.Compare(still.data(), 64, -64, 100);
  EXPECT_TRUE(comparer.Compare(top.data(), 64, -64, 100));
}

class MotionSearchTest : public ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(RecordedConfig());
    WriteStandardUsers();
    KnownRecording r;
    r.start = MakeTime(2024, 3, 10, 10, 0, 0);
    r.cameras = 2;
    r.frames = 50;  // 10 s
    r.Write();
    StartServer();
  }
  static std::string Request(int channel, int fromSecond, int toMinute) {
    std::string p(45, '\0');
    p[0] = char(2024 >> 8);
    p[1] = char(2024 & 0xFF);
    p[2] = 3;
    p[3] = 10;
    p[4] = 10;
    p[6] = char(fromSecond);
    p[11] = 10;
    p[12] = char(toMinute);
    p[14] = char(channel);
    p[15] = 90;
    return "MS" + p;
  }
};

TEST_F(MotionSearchTest, EverySearchEndsWithItsEndMessage) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  const std::string endOf1 = MotionSearchMessage(nullptr, 1);
  // The end time lies after the recording's last frame.
  ASSERT_TRUE(client.Send(Request(1, 0, 30)));
  EXPECT_EQ(client.Read(12, 10000), endOf1);
  // A channel beyond the recorder's, or one the login may not see.
  for (int channel : {40, 2}) {
    ASSERT_TRUE(client.Send(Request(channel, 0, 30)));
    EXPECT_EQ(client.Read(12), MotionSearchMessage(nullptr, channel));
  }
  // A search replaced by the next one ends without a message of its own.
  ASSERT_TRUE(client.Send(Request(1, 0, 30) + Request(1, 5, 30)));
  EXPECT_EQ(client.Read(12, 10000), endOf1);
  EXPECT_FALSE(client.Read(1, 500));
}

}  // namespace
