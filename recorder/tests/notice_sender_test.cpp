// Event notices reach the network server's window as 64-byte records from
// the sender's own thread; a server that does not answer holds up nobody,
// and the waiting notices are bounded.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"
#include "recorder/notice_sender.h"
#include "common/records/rgate_records.h"

using events::INoticeSender;
using events::tagALARM_EVENT;

namespace recorder {
namespace {

using Clock = std::chrono::steady_clock;

// The tests hold both ends in one process: a CNoticeSender queues the notices, and a win::Endpoint
// with the receiver's window name plays the server. An endpoint has to be pumped with
// WaitAndDispatch before a test looks at what it received.
class RecorderNoticeSender : public win::testing::TempRootTest {};

// The camera is counted from zero and becomes one bit of the mask, so LossOf(3) gives 1 << 3 = 8.
// It must lie in 0 to 31, the width of the shifted value.
tagALARM_EVENT LossOf(int camera) {
  tagALARM_EVENT e;
  e.kind = 6;
  e.cameraMask = 1u << camera;
  e.state = 1;
  return e;
}

TEST_F(RecorderNoticeSender, NoticesArriveAsRecordsOfTheServer) {
  std::vector<tagEVENT_NOTICE> received;
  win::Endpoint server("RemoteGate", [&](const win::Message& m) -> win::LRESULT {
    // The size is checked before the copy, so a record of another length is answered with 1 but
    // not kept.
    if (m.dwData == rgate::CDS_EVENT_NOTICE && m.data.size() == sizeof(tagEVENT_NOTICE)) {
      tagEVENT_NOTICE n;
      std::memcpy(&n, m.data.data(), sizeof n);
      received.push_back(n);
    }
    return 1;
  });
  ASSERT_TRUE(server.IsValid());
  CNoticeSender sender;
  sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(3));
  sender.SendEventNotice(INoticeSender::Target::SpotRouter, LossOf(4));  // not running: dropped
  // The wait ends with the first record or after five seconds, so a lost notice fails the count
  // below instead of hanging the test.
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (received.empty() && Clock::now() < end) server.WaitAndDispatch(50);
  sender.Flush();
  ASSERT_EQ(received.size(), 1u);
  // The state of 1 set by LossOf travels in the record's extra field, and the mask 8 is camera 3's
  // bit.
  EXPECT_EQ(received[0].kind, 6);
  EXPECT_EQ(received[0].cameraMask, 8u);
  EXPECT_EQ(received[0].extra, 1);
}

TEST_F(RecorderNoticeSender, AServerThatDoesNotAnswerHoldsUpNoCaller) {
  // The server's handler hangs on the first notice until it is released.
  std::atomic<bool> entered{false}, release{false}, stop{false};
  // The server needs its own thread because its handler blocks while the test thread times the
  // sender. The handler sets entered, waits for release, and the dispatch loop runs until stop.
  std::thread serverThread([&] {
    win::Endpoint server("RemoteGate", [&](const win::Message&) -> win::LRESULT {
      entered = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return 1;
    });
    while (!stop) server.WaitAndDispatch(20);
  });
  const auto end = Clock::now() + std::chrono::seconds(5);
  // The window must exist before the first send, because a notice to a server that is not running
  // is dropped. This wait and the one for entered share a single five-second deadline.
  while (!win::FindWindow("RemoteGate") && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    // The sender is destroyed at the end of this block, after release is set and while the server
    // thread still dispatches, so its destructor does not face a stuck server.
    CNoticeSender sender;
    sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(1));
    while (!entered && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(entered);
    const auto start = Clock::now();
    // The first notice has left the queue and sits in the handler, so these sends start from an
    // empty queue. kQueueLimit + 5 of them overfill it by exactly 5, the number dropped() must
    // give.
    for (size_t i = 0; i < CNoticeSender::kQueueLimit + 5; ++i)
      sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(1));
    // The handler cannot return before release is set further down, so a send that waited for the
    // answer could not pass this limit.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(sender.dropped(), 5u);  // the oldest went
    release = true;
  }
  // The dispatch loop ends only on stop, so join would never return if it came first.
  stop = true;
  serverThread.join();
}

// The masks hold back the notices of a muted camera (and of a muted
// sensor); a switched-off server gets nothing; the speaker-out notice and
// the colour reply come through the same queue.
TEST_F(RecorderNoticeSender, MasksAndTheServerSwitchDecideWhatIsSent) {
  std::vector<std::pair<uint32_t, uint32_t>> received;  // dwData, camera mask or camera
  win::Endpoint server("RemoteGate", [&](const win::Message& m) -> win::LRESULT {
    uint32_t word = 0;
    // The word worth comparing sits at byte 0 when dwData is 1 and at byte 4 otherwise, where the
    // camera mask is. Data shorter than eight bytes leaves it 0.
    if (m.data.size() >= 8) std::memcpy(&word, m.data.data() + (m.dwData == 1 ? 0 : 4), 4);
    received.emplace_back(static_cast<uint32_t>(m.dwData), word);
    return 1;
  });
  ASSERT_TRUE(server.IsValid());
  CNoticeSender sender;
  // Flush comes first, then a wait of up to 200 ms for the first message; dispatching goes on
  // until a 50 ms wait brings nothing more.
  auto sendAndWait = [&] {
    sender.Flush();
    server.WaitAndDispatch(200);
    while (server.WaitAndDispatch(50) > 0) {
    }
  };
  sender.MuteCamera(3, true);
  sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(3));
  sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(4));
  sender.SendSpeakerNotice(3, 1);  // no camera: no mask holds it back
  tagALARM_EVENT sensor;
  sensor.kind = 1;
  sensor.index = 2;
  sensor.cameraMask = 1u << 3;
  // Camera 3 is still muted here, so the two checks differ only in the sensor index: 2 is muted
  // and 3 is not.
  sender.MuteSensor(2, true);
  EXPECT_FALSE(sender.Passes(sensor.kind, sensor.cameraMask, sensor.index));
  EXPECT_TRUE(sender.Passes(sensor.kind, sensor.cameraMask, 3));  // the camera mask is not asked
  sendAndWait();
  // The same loss that was held back above must now pass, which gives the third expected entry.
  sender.MuteCamera(3, false);
  sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(3));
  const std::array<std::byte, 8> color{std::byte{7}};
  sender.SendToServer(1, color);
  sendAndWait();
  // Neither the notice nor the direct reply may pass now, so camera 5 and a second colour entry
  // are absent from the expected list.
  sender.SetServerEnabled(false);
  sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(5));
  sender.SendToServer(1, color);
  sendAndWait();
  // The comparison covers the order too: camera 4's loss (16), the speaker notice without a camera
  // (0), camera 3's loss after unmuting (8), then the colour word 7.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {10, 1u << 4}, {10, 0}, {10, 1u << 3}, {1, 7}};
  EXPECT_EQ(received, expected);
  // A set bit means muted. Camera 3's bit was cleared again, while sensor 2's mute still stands as
  // 1 << 2 = 4.
  EXPECT_EQ(sender.cameraMask(), 0u);
  EXPECT_EQ(sender.sensorMask(), 1u << 2);
}

// The states and the raw inputs mark different sensors, 2 and 5, so a notice shows which of the
// two it was filled from. Only the set entries are written; the others keep what the caller put
// there.
struct FakeIo : IIoStates {
  void GetIoStates(uint8_t sensors[32], uint8_t relays[16]) const override {
    sensors[2] = 1;
    relays[1] = 1;
  }
  void GetRawInputs(uint8_t inputs[32]) const override { inputs[5] = 1; }
};

TEST_F(RecorderNoticeSender, SensorAndRelayNoticesCarryTheIoStatesOnlyWithASource) {
  std::vector<std::pair<uint32_t, tagEVENT_NOTICE>> received;
  // Both endpoints share this handler and one list, so the window a record came to is told by its
  // position and contents.
  auto intake = [&](const win::Message& m) -> win::LRESULT {
    tagEVENT_NOTICE n;
    if (m.data.size() != sizeof n) return 0;
    std::memcpy(&n, m.data.data(), sizeof n);
    received.emplace_back(static_cast<uint32_t>(m.dwData), n);
    return 1;
  };
  win::Endpoint server("RemoteGate", intake), spot("SpotRouter", intake);
  ASSERT_TRUE(server.IsValid() && spot.IsValid());
  CNoticeSender sender;
  tagALARM_EVENT sensor;
  sensor.kind = 1;
  sensor.index = 2;
  sensor.cameraMask = 1u << 3;
  auto sendAndWait = [&] {
    sender.Flush();
    for (win::Endpoint* e : {&server, &spot}) {
      e->WaitAndDispatch(100);
      while (e->WaitAndDispatch(20) > 0) {
      }
    }
  };
  sender.SendEventNotice(INoticeSender::Target::RemoteGate, sensor);
  sender.SendRelayNotice(1, 1);
  sendAndWait();
  EXPECT_TRUE(received.empty()) << "no I/O source: no sensor or relay notice";
  FakeIo io;
  // The two sends that brought nothing are repeated unchanged, so the source alone makes the
  // difference.
  sender.SetIoStates(&io);
  sender.SendEventNotice(INoticeSender::Target::RemoteGate, sensor);
  sender.SendRelayNotice(1, 1);
  sender.SendEventNotice(INoticeSender::Target::SpotRouter, sensor);
  sendAndWait();
  ASSERT_EQ(received.size(), 3u);
  const auto& [sensorData, sensorNotice] = received[0];
  EXPECT_EQ(sensorData, 10u);
  EXPECT_EQ(sensorNotice.index, 2);
  EXPECT_EQ(sensorNotice.sensorStates[2], 1);
  EXPECT_EQ(sensorNotice.relayStates[1], 1);
  const auto& [relayData, relayNotice] = received[1];
  // A relay notice travels under dwData 5 rather than 10, and the two arguments of SendRelayNotice
  // come back as index and extra.
  EXPECT_EQ(relayData, 5u);
  EXPECT_EQ(relayNotice.kind, 2);
  EXPECT_EQ(relayNotice.index, 1);
  EXPECT_EQ(relayNotice.extra, 1);
  EXPECT_EQ(relayNotice.relayStates[1], 1);
  const auto& [spotData, spotNotice] = received[2];
  EXPECT_EQ(spotData, 10u);
  EXPECT_EQ(spotNotice.sensorStates[5], 1) << "the spot program gets the raw inputs";
  // Sensor 2 is set only in the processed states, so a zero here shows that they were not mixed
  // into the raw inputs.
  EXPECT_EQ(spotNotice.sensorStates[2], 0);
  tagIO_STATE shared{};
  // The states handed to the sender can also be read from the shared feed, where sensor 2 comes
  // from GetIoStates and not from the raw inputs.
  ASSERT_NE(SHF_ReadIOState(&shared), 0);
  EXPECT_EQ(shared.sensors[2], 1);
  EXPECT_EQ(shared.relays[1], 1);
  SHF_Close();
}

}  // namespace
}  // namespace recorder
