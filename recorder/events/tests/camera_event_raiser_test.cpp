/*
 * Drives a CCameraEventRaiser against a fake core that keeps what is logged and what is posted in
 * separate lists, since some events are posted without being logged. The tests move the core's
 * tick by hand to pass the motion interval, and call the latch directly to allow another disk
 * warning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config/event_action.h"
#include "recorder/events/camera_event_raiser.h"

namespace events {

namespace {
using namespace dvr::config;

class FakeCore : public ICameraEventCore {
 public:
  int Log(int kind, uint32_t mask, int32_t, std::string_view text) override {
    // A line holds kind, mask and text, so "3 4 T44" is log kind 3, mask 4 and skin text 44.
    logs.push_back(std::to_string(kind) + " " + std::to_string(mask) + " " + std::string(text));
    return 1;
  }
  int PostEvent(const tagALARM_EVENT& e) override {
    posted.push_back(e);
    return 1;
  }
  std::string GetSkinText(int id) override { return "T" + std::to_string(id); }
  uint32_t GetTickCount() override { return tick; }
  uint32_t GetTimeSeconds() override { return 1766100000u; }
  std::vector<std::string> logs;
  std::vector<tagALARM_EVENT> posted;
  uint32_t tick = 100000;
};

// The raiser is given pointers to the other members, so it is declared after them: it is built
// last and destroyed first.
class CameraEventRaiserTest : public ::testing::Test {
 protected:
  void SetUp() override { camera.mdCheckInterval = 10000; }
  tagCAMERA_CONFIG camera;
  FakeCore core;
  CDiskWarningLatch latch;
  CCameraEventRaiser raiser{34, &camera, &core, &latch};  // camera 34: mask bit 2
};

TEST_F(CameraEventRaiserTest, MotionIsLimitedByTheCheckInterval) {
  raiser.RaiseEvent(EK_MOTION, 1, 1, 0);
  core.tick += 4000;
  // 4000 ms after the first event is inside the 10000 ms interval, so this one is neither logged
  // nor posted.
  raiser.RaiseEvent(EK_MOTION, 1, 1, 0);
  core.tick += 7000;  // 11 s after the logged one
  raiser.RaiseEvent(EK_MOTION, 1, 1, 0);
  raiser.RaiseEvent(EK_MOTION, 0, 1, 0);  // the end of motion is never posted
  // An assertion that stops the test, because posted[0] is read below.
  ASSERT_EQ(core.posted.size(), 2u);
  EXPECT_EQ(core.logs, (std::vector<std::string>{"3 4 T44", "3 4 T44"}));
  const tagALARM_EVENT& e = core.posted[0];
  EXPECT_EQ(e.kind, EK_MOTION);
  EXPECT_EQ(e.cameraMask, 4u);
  EXPECT_EQ(e.index, -1);
  EXPECT_EQ(e.time, 1766100000u);
}

TEST_F(CameraEventRaiserTest, LossCameraMoveAndOtherKinds) {
  raiser.RaiseEvent(EK_LOSS, 1, 0, 0);  // no act: nothing at all
  EXPECT_TRUE(core.posted.empty());
  EXPECT_TRUE(core.logs.empty());
  raiser.RaiseEvent(EK_LOSS, 1, 1, 0);
  raiser.RaiseEvent(EK_LOSS, 0, 1, 0);
  raiser.RaiseEvent(EK_CAMERA_MOVE, 1, 1, 0);
  // A camera move is logged under kind 3 like motion, with its own text in brackets; the end of a
  // loss has a different text from its start.
  EXPECT_EQ(core.logs, (std::vector<std::string>{"6 4 T44", "6 4 T45", "3 4 T44 (T46)"}));
  EXPECT_EQ(core.posted.size(), 3u);
  raiser.RaiseEvent(EK_MOTION, 1, 0, 0);  // motion without act: posted, not logged
  raiser.RaiseEvent(EK_MOTION, 0, 0, 0);
  EXPECT_EQ(core.posted.size(), 4u);
  EXPECT_EQ(core.logs.size(), 3u);
}

TEST_F(CameraEventRaiserTest, OneDiskWarningPerRunOfRefusals) {
  raiser.RaiseEvent(EK_DISK_WARNING, 1, 1, 0);
  raiser.RaiseEvent(EK_DISK_WARNING, 1, 1, 0);
  EXPECT_EQ(core.posted.size(), 1u);
  // The tick never moves in this test, so it is the stored frame and not elapsed time that lets
  // the next warning through.
  latch.OnFrameStored();
  raiser.RaiseEvent(EK_DISK_WARNING, 1, 1, 0);
  EXPECT_EQ(core.posted.size(), 2u);
  EXPECT_EQ(core.logs, (std::vector<std::string>{"5 4 T62", "5 4 T62"}));
}

}  // namespace

}  // namespace events
