// The main port's live video end to end: a client on loopback asks with
// "IR", "NC", "DB" and "DG" for what the test publishes in the shared feed.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/codecs/mpeg4_decoder.h"
#include "remotegate/tests/live_test_support.h"
#include "remotegate/tests/server_fixture.h"

using namespace rgate;
using namespace rgate::testing;
using namespace std::chrono_literals;

namespace {

// Runs a real server against a test-filled shared feed and reads what its main port sends. Each
// test publishes frames, raw pictures or a loss, logs a client in, sends a live record and then
// takes the messages apart. A live message is either a header with frame data or an "XX" status
// text, and one socket also carries the login, snapshot and echo replies. Tests that read raw
// bytes must therefore consume each reply to its last byte, or the next one is read from the wrong
// place.
class LiveSenderTest : public ServerTest {
 protected:
  void SetUp() override {
    // The configuration and the users are written before the server starts.
    WriteConfig(BasicConfig());
    WriteStandardUsers();
    StartServer();
  }
  void TearDown() override {
    // The clients go first and the shared feed last, after the base class has done its own
    // teardown.
    clients_.clear();
    ServerTest::TearDown();
    SHF_Close();
  }
  // Reads the 64-byte login reply here so that the next bytes on the socket belong to the test's
  // own request. The client sits behind a unique_ptr, so the returned reference stays valid when a
  // later login makes the vector grow. EXPECT is used because ASSERT cannot return from a function
  // that yields a value.
  TestClient& LoggedIn(const std::string& name = "admin", const std::string& password = "Secret1") {
    clients_.push_back(std::make_unique<TestClient>(port()));
    TestClient& client = *clients_.back();
    EXPECT_TRUE(client.Send(TestClient::Login(name, password)));
    EXPECT_TRUE(client.Read(64));
    return client;
  }
  // The live messages that come within `ms`, at most `count`.
  static std::vector<LiveMessage> Collect(TestClient& client, size_t count, int ms = 1500) {
    std::vector<LiveMessage> messages;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // An empty read does not end the wait; the count or the time does. The result can be shorter
    // than `count`, so callers that need an exact number check it. The time is tested between
    // reads, and the last read may run past it.
    while (messages.size() < count && std::chrono::steady_clock::now() < until) {
      auto message = ReadLive(client, 300);
      if (message) messages.push_back(*message);
    }
    return messages;
  }
  std::vector<std::unique_ptr<TestClient>> clients_;
};

TEST_F(LiveSenderTest, EachChannelStartsWithAKeyFrameAndItsNextFrameFollowsAtOnce) {
  for (int camera : {0, 1}) {
    PublishFrame(camera, 1, true, "key of " + std::to_string(camera));
    PublishFrame(camera, 2, false, "next of " + std::to_string(camera));
  }
  TestClient& client = LoggedIn();
  ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(0b10))));  // channel 0 comes as well
  const std::vector<LiveMessage> frames = Collect(client, 4);
  ASSERT_EQ(frames.size(), 4u);
  std::map<int, std::vector<LiveMessage>> byChannel;
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_FALSE(frames[i].status);
    byChannel[frames[i].header.channel].push_back(frames[i]);
    if (frames[i].header.continuation == 0) {
      // The first frame's channel goes again at once.
      ASSERT_LT(i + 1, frames.size());
      EXPECT_EQ(frames[i + 1].header.channel, frames[i].header.channel);
    }
  }
  for (int camera : {0, 1}) {
    const auto& got = byChannel[camera];
    ASSERT_EQ(got.size(), 2u) << camera;
    EXPECT_EQ(got[0].header.frameType, 'I');
    EXPECT_EQ(got[0].header.continuation, 0);
    EXPECT_EQ(got[0].data, "key of " + std::to_string(camera));
    EXPECT_EQ(got[0].header.kind, 'E');
    EXPECT_EQ(int{got[0].header.width}, 352);
    EXPECT_EQ(got[1].header.frameType, 'P');
    EXPECT_EQ(got[1].header.continuation, 1);
    EXPECT_EQ(got[1].data, "next of " + std::to_string(camera));
  }
}

TEST_F(LiveSenderTest, OnlyCamerasTheClientMaySeeStream) {
  // The guest may see cameras 0 and 1; camera 2 is stored for the network
  // only, camera 3 is not in use.
  for (int camera = 0; camera < 4; ++camera) PublishFrame(camera, 1, true, "key");
  TestClient& guest = LoggedIn("guest", "visit");
  ASSERT_TRUE(guest.Send(LiveRecord(LiveRequest(0b1110))));
  std::set<int> channels;
  // Twenty is more than the feed can give here, so this listens for the full second and gives a
  // forbidden camera time to show up. The mask 0b1110 leaves out camera 0, which comes all the
  // same.
  for (const LiveMessage& m : Collect(guest, 20, 1000)) channels.insert(m.header.channel);
  EXPECT_EQ(channels, (std::set<int>{0, 1}));

  TestClient& admin = LoggedIn();
  ASSERT_TRUE(admin.Send(LiveRecord(LiveRequest(0b1100))));
  channels.clear();
  for (const LiveMessage& m : Collect(admin, 20, 1000)) channels.insert(m.header.channel);
  EXPECT_EQ(channels, (std::set<int>{0}));  // channel 0 only: 2 and 3 never stream

  // "NC" cannot select them either.
  ASSERT_TRUE(guest.Send("NC" + std::string("0011") + std::string(28, '0')));
  PublishFrame(3, 2, true, "key");
  PublishFrame(2, 2, true, "key");
  PublishFrame(0, 2, true, "key");
  channels.clear();
  for (const LiveMessage& m : Collect(guest, 20, 1000)) channels.insert(m.header.channel);
  EXPECT_EQ(channels, (std::set<int>{0}));

  ASSERT_TRUE(guest.Send("DB0311"));
  // The two digits after "XX" repeat the camera. A camera this user may not see gives 001100,
  // whereas one without a picture gives 002200.
  EXPECT_EQ(ReadLive(guest)->statusText, "XX03001100");
}

TEST_F(LiveSenderTest, AMaskOfNothingStreamsChannelZero) {
  PublishFrame(0, 1, true, "key");
  TestClient& client = LoggedIn();
  ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(0))));
  auto frame = ReadLive(client);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->header.channel, 0);
}

TEST_F(LiveSenderTest, LostVideoIsReportedOnceUntilAFrameComesAgain) {
  PublishFrame(1, 1, true, "key");
  TestClient& client = LoggedIn();
  // Channel 0 is in the set as well but has nothing published. The test needs it to stay silent,
  // because the messages that follow are taken to be camera 1's.
  ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(0b10))));
  ASSERT_TRUE(ReadLive(client));
  PublishLoss(1, 2);
  auto status = ReadLive(client);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->statusText, "XX01002200");
  // The recorder keeps a lost camera's sequence while the loss lasts.
  PublishLoss(1, 2);
  // The unchanged sequence 2 must bring no second report within half a second.
  EXPECT_FALSE(ReadLive(client, 500));
  PublishFrame(1, 3, true, "back");
  auto back = ReadLive(client);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->data, "back");
  EXPECT_EQ(back->header.continuation, 0);  // a new stream
}

TEST_F(LiveSenderTest, SmallerPicturesAreScaledAndEncodedAgain) {
  struct Case {
    uint8_t sizeMode;
    int width, height;
  };
  // Mode 3 scales 704x480 to 176x120, of which 112 lines are sent, a multiple of MPEG-4's 16-line
  // blocks.
  for (const Case& c : {Case{2, 352, 240}, Case{3, 176, 112}}) {
    SCOPED_TRACE(c.sizeMode);
    // The sequence is 20 in the first round and 30 in the second, so the second picture counts as
    // new in the same feed.
    PublishPicture(1, 704, 480, 1, c.sizeMode * 10u);
    TestClient& client = LoggedIn();
    ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(0b10, 0, c.sizeMode))));
    std::optional<LiveMessage> frame;
    // Passes over up to three messages of other channels before camera 1's frame.
    for (int i = 0; i < 4 && (!frame || frame->header.channel != 1); ++i) frame = ReadLive(client);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->header.kind, 'U');
    EXPECT_EQ(frame->header.frameType, 'I');
    EXPECT_EQ(frame->header.continuation, 0);
    EXPECT_EQ(int{frame->header.width}, c.width);
    EXPECT_EQ(int{frame->header.height}, c.height);
    // A fresh decoder has no earlier picture to build on, so success shows that the frame stands
    // alone.
    auto decoder = codecs::Mpeg4Decoder::Create();
    ASSERT_TRUE(decoder->Decode(reinterpret_cast<const uint8_t*>(frame->data.data()),
                                frame->header.length));
    EXPECT_EQ(decoder->width(), c.width);
    EXPECT_EQ(decoder->height(), c.height);
  }
}

// A re-encoded stream whose picture went away starts again with a key
// frame when the picture comes back.
TEST_F(LiveSenderTest, AReencodedStreamRestartsWithAKeyFrameAfterALostPicture) {
  PublishPicture(1, 352, 240, 1, 1);
  TestClient& client = LoggedIn();
  ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(0b10, 50))));
  auto first = ReadLive(client);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->header.frameType, 'I');
  PublishPicture(1, 352, 240, 1, 2);
  auto second = ReadLive(client);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->header.frameType, 'P');
  tagLIVE_IMAGE_INFO lost{};
  lost.videoLoss = 1;
  // Writes the loss by hand: first the image info with no picture, then sequence number 3, which
  // follows the pictures 1 and 2 and precedes the returning 4.
  ASSERT_TRUE(SHF_WriteCurrentImageInfoEx(1, &lost, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(SHF_WriteEncodeInfoHeader(1, 3));
  auto status = ReadLive(client);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->statusText, "XX01002200");
  PublishPicture(1, 352, 240, 1, 4);
  auto back = ReadLive(client);
  ASSERT_TRUE(back);
  // Without the loss the next picture would follow as a 'P' frame, as the second one did.
  EXPECT_EQ(back->header.frameType, 'I');
  EXPECT_EQ(back->header.continuation, 0);
}

TEST_F(LiveSenderTest, SnapshotNamesTheResolutionAndDecodes) {
  PublishPicture(0, 704, 576, 0, 1);
  TestClient& client = LoggedIn();
  ASSERT_TRUE(client.Send("DB0033"));
  auto reply = client.Read(32);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->substr(0, 2), "DB");
  EXPECT_EQ(reply->substr(16, 2), "00");   // the camera
  EXPECT_EQ(reply->substr(18, 2), "01");   // a live picture
  EXPECT_EQ(reply->substr(28, 3), "UI5");  // software MPEG-4, key frame, 704 x 576
  // Eight decimal digits give the picture's byte count. Exactly that many are read, so that the
  // "DG" reply below starts at its own first byte.
  const size_t length = std::stoul(reply->substr(20, 8));
  auto picture = client.Read(length);
  ASSERT_TRUE(picture);
  auto decoder = codecs::Mpeg4Decoder::Create();
  ASSERT_TRUE(decoder->Decode(reinterpret_cast<const uint8_t*>(picture->data()), length));
  EXPECT_EQ(decoder->width(), 704);
  EXPECT_EQ(decoder->height(), 576);

  // "DG" adds the picture length; a camera without a picture is refused.
  ASSERT_TRUE(client.Send("DG0044"));
  // The header is 32 bytes as for "DB", plus eight digits for the picture length.
  auto withText = client.Read(40);
  ASSERT_TRUE(withText);
  EXPECT_EQ(withText->substr(0, 2), "DG");
  EXPECT_EQ(withText->substr(20, 8), withText->substr(32, 8));  // no text: data = picture
  ASSERT_TRUE(client.Read(std::stoul(withText->substr(20, 8))));
  ASSERT_TRUE(client.Send("DB0111"));
  EXPECT_EQ(client.Read(10), "XX01002200");
}

// Frames, snapshots and replies share the socket: every message arrives whole.
TEST_F(LiveSenderTest, FramesAndRepliesStayWholeOnOneSocket) {
  PublishPicture(0, 704, 576, 0, 1);
  const std::string big(40000, 'f');
  TestClient& client = LoggedIn();
  ASSERT_TRUE(client.Send(LiveRecord(LiveRequest(0b10))));
  std::thread publisher([&] {
    for (uint32_t seq = 2; seq < 60; ++seq) {
      // The first frame, sequence 2, is a key frame, and so is every tenth after it.
      PublishFrame(1, seq, seq % 10 == 2, big);
      std::this_thread::sleep_for(2ms);
    }
  });
  // Each send carries two requests at once: the snapshot, answered by "DB", and "NT12345",
  // answered by a bare "ST".
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(client.Send("DB0033NT12345"));
  int snapshots = 0, echoes = 0, frames = 0;
  // Reads a two-letter code and then exactly the rest of that message. If two messages were mixed
  // or one cut short, the next code would be wrong and the "IR" check would stop the test.
  while (snapshots < 10 || echoes < 10) {
    auto code = client.Read(2);
    ASSERT_TRUE(code) << snapshots << " " << echoes << " " << frames;
    if (*code == "ST") {
      ++echoes;
    } else if (*code == "DB") {
      auto rest = client.Read(30);
      ASSERT_TRUE(rest);
      // The length sits at offset 20 of the whole header, which is 18 here because the code has
      // been read already.
      ASSERT_TRUE(client.Read(std::stoul(rest->substr(18, 8))));
      ++snapshots;
    } else {
      ASSERT_EQ(*code, "IR");
      // Together with the code this makes the 44 header bytes, whose `total` tells how much data
      // follows.
      auto rest = client.Read(42);
      ASSERT_TRUE(rest);
      tagLIVE_FRAME_HEADER header;
      std::memcpy(&header, (*code + *rest).data(), sizeof header);
      auto data = client.Read(header.total);
      ASSERT_TRUE(data);
      // Channel 0 streams pictures with other content, so the bytes are compared for camera 1
      // alone.
      if (header.channel == 1) {
        EXPECT_EQ(*data, big);
      }
      ++frames;
    }
  }
  publisher.join();
  EXPECT_GT(frames, 0);
}

}  // namespace
