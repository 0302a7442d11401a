// Remote playback ("SR") on a recording whose groups of pictures are known:
// a frame every 10 s of camera 0 and 1 from 12:00:00, a key frame every
// fifth, and a sound record of camera 0 behind each of its frames.

#include <gtest/gtest.h>

#include <cstring>

#include "remotegate/remote_playback.h"
#include "remotegate/tests/recorded_fixture.h"

using namespace rgate;
using namespace rgate::testing;

namespace {

struct SrFrame {
  int channel, hour, minute, second;
  bool audio;
  int opening;  // header byte 36: 0 for the key frame opening a channel
  uint32_t id;
};

SrFrame Parse(const std::string& m) {
  const char* h = m.data() + 2;
  auto u16 = [&](int at) {
    uint16_t v;
    std::memcpy(&v, h + at, 2);
    return int(v);
  };
  uint32_t id = 0;
  if (m.size() >= 54) std::memcpy(&id, m.data() + 50, 4);
  return {uint8_t(h[0]), u16(10), u16(12), u16(14), h[20] == 0, uint8_t(h[36]), id};
}

class RemotePlaybackTest : public ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(RecordedConfig());
    WriteStandardUsers();
    KnownRecording r;
    r.start = MakeTime(2024, 3, 10, 12, 0, 0);
    r.cameras = 2;
    r.frames = 190;  // to 12:31:30
    r.stepMs = 10000;
    r.sound = true;
    r.Write();
    StartServer();
  }
  // An "SR" request.
  static std::string Request(int hour, int minute, int second, uint32_t video, uint32_t audio,
                             int mode, bool reposition, int month = 3) {
    std::string p(48, '\0');
    SYSTEMTIME t = MakeTime(2024, month, 10, hour, minute, second);
    std::memcpy(p.data() + 4, &t, sizeof t);
    std::memcpy(p.data() + 20, &video, 4);
    std::memcpy(p.data() + 24, &audio, 4);
    p[34] = char(mode);
    p[35] = reposition ? 1 : 0;
    return "SR" + p;
  }
};

TEST_F(RemotePlaybackTest, PositionsByTheStartTimeAndOpensEachChannelWithItsKeyFrame) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  struct Case {
    int hour, minute, second;
    uint32_t keyId, firstId;  // the opening key frame and the first frame
  };
  const Case cases[] = {
      {12, 30, 0, KnownRecording::Id(0, 180), KnownRecording::Id(0, 180)},  // a key frame itself
      {12, 0, 0, KnownRecording::Id(0, 0), KnownRecording::Id(0, 0)},
      {12, 30, 15, KnownRecording::Id(0, 180), KnownRecording::Id(0, 182)},  // 12:30:20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minute * 100 + c.second);
    auto m = client.Exchange(Request(c.hour, c.minute, c.second, 1, 0, 6, true));
    ASSERT_EQ(m.size(), 2u);
    const SrFrame key = Parse(m[0]), first = Parse(m[1]);
    EXPECT_EQ(key.opening, 0);
    EXPECT_EQ(key.id, c.keyId);
    EXPECT_EQ(first.opening, 1);
    EXPECT_EQ(first.id, c.firstId);
    // The next step sends the next frame alone.
    auto next = client.Exchange(Request(c.hour, c.minute, c.second, 1, 0, 6, false));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(Parse(next[0]).id, c.firstId + 1);
  }
}

TEST_F(RemotePlaybackTest, SoundGoesForwardOnlyForTheAudioMask) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  auto count = [&](uint32_t audioMask, int mode) {
    int sound = 0;
    client.Exchange(Request(12, 10, 0, 1, audioMask, 8, true));
    for (int i = 0; i < 6; ++i)
      for (const std::string& m : client.Exchange(Request(12, 10, 0, 1, audioMask, mode, false)))
        sound += Parse(m).audio;
    return sound;
  };
  EXPECT_EQ(count(0, 6), 0);
  EXPECT_GE(count(1, 6), 2);
  EXPECT_EQ(count(1, 7), 0);
}

TEST_F(RemotePlaybackTest, StatusMessagesAndStop) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("guest", "visit"));
  std::string noMonth = "XX99";
  noMonth.append(2, '\0');
  noMonth += "0011";
  noMonth.resize(48, '\0');
  EXPECT_EQ(client.Exchange(Request(12, 0, 0, 1, 0, 6, true, 4)),
            std::vector<std::string>{noMonth});
  // A channel the recorder does not have is refused; one the guest may not
  // see is left out (nothing else was asked: no reply).
  auto beyond = client.Exchange(Request(12, 0, 0, 1u << 5, 0, 6, true));
  ASSERT_EQ(beyond.size(), 1u);
  EXPECT_EQ(beyond[0].substr(0, 10), std::string("XX05\0\0"
                                                 "0033",
                                                 10));
  EXPECT_TRUE(client.Exchange(Request(12, 0, 0, 1u << 3, 0, 6, true)).empty());
  // Mode 0 stops: nothing is sent.
  EXPECT_TRUE(client.Exchange(Request(12, 0, 0, 1, 0, 0, true)).empty());
}

// The delay after a frame is the client's number: it is capped and slept in
// slices that see the session's end, so a stopping server is not held up.
TEST_F(RemotePlaybackTest, TheClientsDelayDoesNotHoldTheSessionUp) {
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  std::string request = Request(12, 0, 0, 1, 0, 6, true);
  const uint32_t longest = 0xFFFFFFFFu;
  std::memcpy(request.data() + 2 + 28, &longest, 4);
  ASSERT_TRUE(client.Send(request));
  ASSERT_TRUE(client.Read(50 + 3000));  // the opening key frame
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  StopServer();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(PlaybackMessage, SendsExactlyTheDataRead) {
  tagSAVEPARAM frame{};
  frame.camera = 3;
  frame.codec = 5;
  frame.keyFrame = 1;
  frame.sizeCode = 5;
  frame.dataLength = 10;
  frame.totalLength = 5000;  // larger than anything read
  const std::string data(10, 'x');
  const std::string m = PlaybackFrameMessage(frame, data.data(), 10);
  ASSERT_EQ(m.size(), 2u + 48u + 10u);
  uint32_t length;
  std::memcpy(&length, m.data() + 2 + 28, 4);
  EXPECT_EQ(length, 10u);
  int16_t width, height;
  std::memcpy(&width, m.data() + 2 + 32, 2);
  std::memcpy(&height, m.data() + 2 + 34, 2);
  EXPECT_EQ(width, 704);
  EXPECT_EQ(height, -576);
  EXPECT_EQ(m[2 + 20], 'I');
  EXPECT_EQ(m[2 + 36], 1);
}

}  // namespace
