// The maps, positioning and frame steps of the main port on a recording
// whose groups of pictures are known.

#include <gtest/gtest.h>

#include <cstring>

#include "remotegate/recorded_layout.h"
#include "remotegate/reply_builder.h"
#include "remotegate/tests/recorded_fixture.h"

using namespace rgate;
using namespace rgate::testing;

namespace {

class RecordedRequestsTest : public ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(RecordedConfig());
    WriteStandardUsers();
  }
  void Start(const KnownRecording& recording) {
    recording.Write();
    StartServer();
  }
  // "EH" for camera 00 with the step and the navigation mode 0.
  static std::string StepRequest(const char* step, const char* camera = "00") {
    return std::string("EH2024031010") + camera + step + std::string(5, '\0');
  }
  static std::string Ec(const char* hourMinute, const char* camera = "00") {
    return std::string("EC20240310") + std::string(hourMinute, 2) + camera + (hourMinute + 2);
  }
};

TEST_F(RecordedRequestsTest, MapsShowTheRecordedDayAndHoursOfTheCamerasTheLoginMaySee) {
  Start(KnownRecording{});
  for (const char* user : {"admin", "guest"}) {
    SCOPED_TRACE(user);
    RecordedClient client(port());
    ASSERT_TRUE(client.LogIn(user, user == std::string("admin") ? "Secret1" : "visit"));
    auto month = client.Exchange("EF202403");
    ASSERT_EQ(month.size(), 1u);
    EXPECT_EQ(month[0].substr(0, 32),
              "EF" + std::string(18, '\0') + "00000031" + std::string(4, '\0'));
    for (int d = 1; d <= 31; ++d) EXPECT_EQ(month[0][size_t(31 + d)], d == 10 ? 1 : 0) << d;

    auto day = client.Exchange("EA20240310" + std::string(4, '\0'));
    ASSERT_EQ(day.size(), 1u);
    ASSERT_EQ(day[0].size(), 32u + 768u);
    const std::string map = day[0].substr(32);
    // Camera 2 is kept for the recorder, the guest sees 0 and 1 only, the
    // recorder has 4 channels.
    const bool admin = user == std::string("admin");
    for (int camera = 0; camera < 32; ++camera) {
      const bool shown = camera < 2 || (camera == 3 && admin);
      EXPECT_EQ(uint8_t(map[size_t(9 * 32 + camera)]), shown ? 1 : 255) << camera;
      EXPECT_EQ(uint8_t(map[size_t(10 * 32 + camera)]), shown ? 1 : 255) << camera;
      EXPECT_EQ(uint8_t(map[size_t(11 * 32 + camera)]), 255) << camera;
    }

    auto minutes = client.Exchange("EB202403101000");
    ASSERT_EQ(minutes.size(), 1u);
    EXPECT_EQ(minutes[0].substr(0, 2), "EB");
    EXPECT_EQ(minutes[0][32], 1);
    EXPECT_EQ(minutes[0][33], 0);
    // A camera the login may not see, or beyond the recorder's, is refused.
    EXPECT_EQ(client.Exchange("EB202403101002")[0], ErrorReply("02"));
    EXPECT_EQ(client.Exchange("EB202403101037"), std::vector<std::string>{ErrorReply("02")});
    EXPECT_EQ(client.Exchange("EF199912"), std::vector<std::string>{ErrorReply("02")});
  }
}

// The frame steps after "EC" on the minute 10:00, whose first frame of
// camera 0 is frame 3, a P frame with a text; its group starts at frame 0.
TEST_F(RecordedRequestsTest, StepsDeliverTheKeyFrameFirstThenMoveAsAsked) {
  Start(KnownRecording{});
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));

  ASSERT_EQ(client.Exchange(Ec("1000")), std::vector<std::string>{"EC" + std::string(30, '\0')});
  auto ed = client.Exchange(
      "ED2024031010"
      "00"
      "03");
  ASSERT_EQ(ed.size(), 2u);
  EXPECT_EQ(ed[0].substr(2, 14), "20240310095959");
  EXPECT_EQ(ed[0].substr(28, 4), "EI71");  // codec, key frame, 352x240, at a restart
  EXPECT_EQ(ed[1].substr(2, 14), "20240310100000");
  EXPECT_EQ(ed[1].substr(28, 4), "EP70");
  uint32_t id;
  std::memcpy(&id, ed[1].data() + 32, 4);
  EXPECT_EQ(id, KnownRecording::Id(0, 3));

  // "EG" the same, its second reply with the frame's text and the frame's
  // own length at bytes 30 to 37.
  ASSERT_EQ(client.Exchange(Ec("1000")).size(), 1u);
  auto eg = client.Exchange(
      "EG2024031010"
      "00"
      "03");
  ASSERT_EQ(eg.size(), 2u);
  EXPECT_EQ(eg[0].substr(0, 2), "ED");
  EXPECT_EQ(eg[0][31], '1');
  const std::string text = KnownRecording{}.Text(0, 3);
  EXPECT_EQ(eg[1].substr(0, 2), "EG");
  EXPECT_EQ(eg[1].substr(20, 8), Padded(400 + 80 + long(text.size()), 8));
  EXPECT_EQ(eg[1].substr(32, 8), "00000400");
  EXPECT_EQ(eg[1].substr(40 + 400 + 80), text);

  struct Case {
    const char* request;
    std::vector<uint32_t> ids;  // the frames of the "EH" messages, in order
    int textFrame;              // the frame whose text comes along, -1 none
  };
  const Case cases[] = {
      {"EC", {}, -1},  // positions again on frame 3
      {"03", {KnownRecording::Id(0, 0), KnownRecording::Id(0, 3)}, 3},
      {"03", {KnownRecording::Id(0, 4)}, -1},
      {"23", {KnownRecording::Id(0, 5)}, -1},   // stops early at the key frame
      {"23", {KnownRecording::Id(0, 8)}, 8},    // three moves
      {"23", {KnownRecording::Id(0, 10)}, -1},  // stops at the next key frame
      {"02", {KnownRecording::Id(0, 9)}, -1},   // backward
      {"02", {KnownRecording::Id(0, 8)}, 8},
      {"02", {KnownRecording::Id(0, 7)}, -1},
      {"02", {KnownRecording::Id(0, 6)}, -1},
      // Frame 5 is a key frame: the step goes on to frame 4 and delivers the
      // key frame of its group at a restart, marked 2, then as the reply.
      {"02", {KnownRecording::Id(0, 0), KnownRecording::Id(0, 0)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    if (c.request == std::string("EC")) {
      ASSERT_EQ(client.Exchange(Ec("1000")).size(), 1u);
      continue;
    }
    auto messages = client.Exchange(StepRequest(c.request));
    ASSERT_EQ(messages.size(), c.ids.size());
    for (size_t i = 0; i < messages.size(); ++i) {
      const StepMessage m = ParseStep(messages[i]);
      EXPECT_EQ(m.Id(), c.ids[i]) << i;
      const bool last = i + 1 == messages.size();
      EXPECT_EQ(m.Text(), last && c.textFrame >= 0 ? KnownRecording{}.Text(0, c.textFrame) : "");
      if (m.Id() == KnownRecording::Id(0, 0) && c.request == std::string("02")) {
        EXPECT_EQ(m.KeyFlag(), 2);
      }
    }
  }
  EXPECT_EQ(client.Exchange(StepRequest("01")), std::vector<std::string>{ErrorReply("00")});
  EXPECT_EQ(client.Exchange(StepRequest("03", "37")), std::vector<std::string>{ErrorReply("02")});
  EXPECT_EQ(client.Exchange(StepRequest("03", "02")), std::vector<std::string>{ErrorReply("02")});
}

// Requests that come together are served together and their replies leave
// in one write: byte for byte what the same requests get one at a time.
TEST_F(RecordedRequestsTest, StepsSentTogetherGetTheRepliesOfStepsSentOneAtATime) {
  Start(KnownRecording{});
  const std::vector<std::string> requests = {
      StepRequest("03"), StepRequest("03"), StepRequest("23"), StepRequest("02"),
      StepRequest("03", "37"),  // refused in the middle of the run
      "ED2024031010"
      "00"
      "03",
      StepRequest("23"), StepRequest("01"), StepRequest("03")};
  auto join = [](const std::vector<std::string>& messages) {
    std::string bytes;
    for (const std::string& m : messages) bytes += m;
    return bytes;
  };
  RecordedClient single(port());
  ASSERT_TRUE(single.LogIn("admin", "Secret1"));
  ASSERT_EQ(single.Exchange(Ec("1000")).size(), 1u);
  std::string oneAtATime;
  for (const std::string& request : requests) oneAtATime += join(single.Exchange(request));

  RecordedClient together(port());
  ASSERT_TRUE(together.LogIn("admin", "Secret1"));
  ASSERT_EQ(together.Exchange(Ec("1000")).size(), 1u);
  const std::vector<std::string> replies = together.Exchange(join(requests));
  EXPECT_GT(replies.size(), requests.size());  // a restart's key frame comes before its step
  EXPECT_EQ(join(replies), oneAtATime);
}

// Volumes of 64 KiB hold a few groups each: every volume starts with the
// camera's last key frame stored again. Stepping forward over all of them
// never goes back in time, and each repeated key frame comes as a restart.
TEST_F(RecordedRequestsTest, SteppingForwardAcrossVolumesNeverGoesBackInTime) {
  KnownRecording recording;
  recording.cameras = 1;
  recording.frames = 60;
  recording.keyBytes = 12000;
  recording.deltaBytes = 3000;
  recording.options = recstore::testing::SmallStore("D", 16, 64u << 10);
  Start(recording);
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  ASSERT_EQ(client.Exchange("EC2024031009"
                            "00"
                            "59"),
            std::vector<std::string>{"EC" + std::string(30, '\0')});
  int64_t last = 0;
  int restarts = 0, frames = 0;
  std::vector<uint32_t> seen;
  for (int step = 0; step < 80; ++step) {
    auto messages = client.Exchange(StepRequest("03"));
    if (messages == std::vector<std::string>{ErrorReply("01")}) break;
    ASSERT_FALSE(messages.empty());
    for (size_t i = 0; i < messages.size(); ++i) {
      const StepMessage m = ParseStep(messages[i]);
      if (m.KeyFlag() == 2) {
        ++restarts;
        EXPECT_LT(i + 1, messages.size()) << "the frame after a repeated key frame comes with it";
        continue;
      }
      EXPECT_GE(m.TimeKey(), last);
      last = m.TimeKey();
      ++frames;
      if (seen.empty() || seen.back() != m.Id()) seen.push_back(m.Id());
    }
  }
  EXPECT_GE(restarts, 3);
  ASSERT_EQ(seen.size(), 60u) << frames;
  for (int k = 0; k < 60; ++k) EXPECT_EQ(seen[size_t(k)], KnownRecording::Id(0, k));
}

TEST(RecordedLayout, CharactersAndSizes) {
  EXPECT_EQ(RecordedResolutionChar(2), '6');
  EXPECT_EQ(RecordedResolutionChar(15), 'f');
  EXPECT_EQ(RecordedResolutionChar(16), 'g');
  EXPECT_EQ(CodecLetter(8), 'L');
  EXPECT_EQ(SearchPictureSize(13).width, 720);
  EXPECT_EQ(PlaybackPictureSize(13).width, 704);
  EXPECT_EQ(PlaybackPictureSize(11).width, 352);
  EXPECT_EQ(SearchPictureSize(11).width, 320);
}

}  // namespace
