// Event notices reach the network server's window as 64-byte records from
// the sender's own thread; a server that does not answer holds up nobody,
// and the waiting notices are bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"
#include "recorder/notice_sender.h"
#include "common/records/rgate_records.h"

using events::INoticeSender;
using events::tagALARM_EVENT;

namespace recorder {
namespace {

using Clock = std::chrono::steady_clock;

class RecorderNoticeSender : public win::testing::TempRootTest {};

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
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (received.empty() && Clock::now() < end) server.WaitAndDispatch(50);
  sender.Flush();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].kind, 6);
  EXPECT_EQ(received[0].cameraMask, 8u);
  EXPECT_EQ(received[0].extra, 1);
}

TEST_F(RecorderNoticeSender, AServerThatDoesNotAnswerHoldsUpNoCaller) {
  // The server's handler hangs on the first notice until it is released.
  std::atomic<bool> entered{false}, release{false}, stop{false};
  std::thread serverThread([&] {
    win::Endpoint server("RemoteGate", [&](const win::Message&) -> win::LRESULT {
      entered = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return 1;
    });
    while (!stop) server.WaitAndDispatch(20);
  });
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (!win::FindWindow("RemoteGate") && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    CNoticeSender sender;
    sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(1));
    while (!entered && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(entered);
    const auto start = Clock::now();
    for (size_t i = 0; i < CNoticeSender::kQueueLimit + 5; ++i)
      sender.SendEventNotice(INoticeSender::Target::RemoteGate, LossOf(1));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(sender.dropped(), 5u);  // the oldest went
    release = true;
  }
  stop = true;
  serverThread.join();
}

}  // namespace
}  // namespace recorder
