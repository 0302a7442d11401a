// The audio port: the framing of a client's stream, the packets that reach
// the recorder, and the recorder's audio back to the clients.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/records/rgate_records.h"
#include "remotegate/audio_framer.h"
#include "remotegate/tests/fake_recorder.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

using namespace rgate;
using rgate::testing::FakeRecorder;
using rgate::testing::PumpUntil;
namespace rec = dvr::records;

namespace {

// A packet with `payload` bytes of `fill`.
std::string Packet(size_t payload, char fill = 'a') {
  // The header is 12 bytes, with the payload length at 8 and again at 10, low byte first: 4987 is
  // 0x137B, so bytes 8 and 9 are 0x7B and 0x13.
  std::string p(12, '\0');
  p[0] = 16;
  p[8] = static_cast<char>(payload & 0xFF);
  p[9] = static_cast<char>(payload >> 8);
  p[10] = p[8];
  p[11] = p[9];
  return p + std::string(payload, fill);
}

// One framer takes all the pieces, so a packet cut between two calls has to be joined from what it
// kept. The view given to the callback is copied into a string at once.
std::vector<std::string> FeedInPieces(const std::string& stream, size_t piece) {
  CAudioFramer framer;
  std::vector<std::string> packets;
  for (size_t at = 0; at < stream.size(); at += piece)
    framer.Feed(stream.data() + at, std::min(piece, stream.size() - at),
                [&](std::string_view p) { packets.emplace_back(p); });
  return packets;
}

TEST(AudioFramer, PacketsWholeHoweverSplitAndOverlongOnesSkipped) {
  // A whole packet is 12 bytes longer than its payload: 4987 makes 4999 and passes, 4988 makes
  // 5000 and is skipped without losing the packet behind it. Packet(0) gives nothing, which leaves
  // three.
  const std::string stream = "NT12345" + Packet(4987, 'a') + Packet(4988, 'b') + Packet(30, 'c') +
                             Packet(0) + Packet(5, 'd');
  for (size_t piece : {1ul, 3ul, 7ul, 1000ul, 20000ul}) {
    const auto packets = FeedInPieces(stream, piece);
    ASSERT_EQ(packets.size(), 3u) << "pieces of " << piece;
    EXPECT_EQ(packets[0], Packet(4987, 'a'));
    EXPECT_EQ(packets[1], Packet(30, 'c'));
    EXPECT_EQ(packets[2], Packet(5, 'd'));
  }
  // The payload length is the u16 at 8; the bytes after it do not count.
  std::string wide = Packet(4);
  // Taken as a length, 0x7F7F would ask for 32639 bytes and the packet would not be complete.
  wide[10] = wide[11] = '\x7F';
  EXPECT_EQ(FeedInPieces(wide, 100).size(), 1u);
}

class AudioPortTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig("SoundUse=1\n"));
    WriteStandardUsers();
    StartServer();
    ASSERT_GT(frame().AudioPort(), 0);
  }
  FakeRecorder recorder_;
};

TEST_F(AudioPortTest, TalkBackReachesTheRecorderOnlyWithTheControlRight) {
  ASSERT_TRUE(recorder_.valid());
  {
    auto guest = LogIn("guest", "visit");  // no control right
    TestClient talk(frame().AudioPort());
    ASSERT_TRUE(talk.Send("NT12345" + Packet(10)));
    EXPECT_FALSE(PumpUntil([&] { return !recorder_.Texts(rec::to_recorder::CDS_AUDIO).empty(); },
                           std::chrono::milliseconds(500)));
  }
  auto admin = LogIn("admin", "Secret1");
  // Rights are common to the logins of an address, so the control right shows only once the
  // guest's login is gone.
  ASSERT_TRUE(PumpUntil([&] { return frame().CommonRights("127.0.0.1").control; }));
  TestClient talk(frame().AudioPort());
  // The opening text is cut in two with a pause between, so its end arrives together with the
  // first packets.
  ASSERT_TRUE(talk.Send("NT1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(talk.Send("2345" + Packet(4987, 'a') + Packet(4988, 'b')));
  ASSERT_TRUE(talk.Send(Packet(20, 'c')));
  // 32 bytes are the header and the payload of 20, the last packet sent. Once it is in, the
  // earlier ones have been dealt with and the whole list can be compared.
  ASSERT_TRUE(recorder_.WaitFor(rec::to_recorder::CDS_AUDIO,
                                [](const std::string& p) { return p.size() == 32; }));
  const std::vector<std::string> want = {Packet(4987, 'a'), Packet(20, 'c')};
  EXPECT_EQ(recorder_.Texts(rec::to_recorder::CDS_AUDIO), want);
}

TEST_F(AudioPortTest, TheRecordersAudioGoesToClientsOfLoggedInAddresses) {
  ASSERT_TRUE(recorder_.valid());
  auto admin = LogIn("admin", "Secret1");
  TestClient listener(frame().AudioPort()), stranger(frame().AudioPort(), "127.0.0.2");
  ASSERT_TRUE(listener.Send("NT12345") && stranger.Send("NT12345"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both sessions are listed
  const std::string packet = Packet(100, 'r');
  std::atomic<bool> sent = false;
  // The send has its own thread because the frame takes the record on the test thread, which must
  // keep pumping meanwhile.
  std::thread sender([&] {
    win::SendOptions from;
    from.sender = "DVR";
    win::SendCopyData(kServerTitle, CDS_AUDIO_IN,
                      std::as_bytes(std::span(packet.data(), packet.size())), from);
    sent = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return sent.load(); }));
  sender.join();
  EXPECT_EQ(listener.Read(packet.size()), packet);
  EXPECT_FALSE(stranger.Read(1, 300));
}

}  // namespace
