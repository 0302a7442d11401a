// The control port: the records its requests make for the recorder, the
// address rule and the rights it asks of the address's logins, and the
// pushes to its clients.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/records/rgate_records.h"
#include "remotegate/control_records.h"
#include "remotegate/tests/fake_recorder.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"

using namespace rgate;
using rgate::testing::FakeRecorder;
using rgate::testing::PumpUntil;
using namespace std::chrono_literals;
namespace rec = dvr::records;

namespace {

// Built from ints, so that values above 127 can be listed without a narrowing error and zeros do
// not end the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(ControlRecords, PanTiltZoomCodes) {
  struct Case {
    std::string params;
    uint32_t kind;
    std::string bytes;
  };
  // The camera counts from 1 in the request and from 0 in the record's first four bytes: "03"
  // gives 2. The next bytes are the class and number of the code, or, for codes such as C7, class
  // 5 with the number in the last byte. The request's last two digits land at 6, "12" as 12, and
  // "XX" gives 0.
  const Case cases[] = {
      {"01ZI05", rec::to_recorder::CDS_PTZ, Bytes({0, 0, 0, 0, 1, 11, 5, 0})},
      {"03C7XX", rec::to_recorder::CDS_PTZ, Bytes({2, 0, 0, 0, 5, 0, 0, 17})},
      {"02K912", rec::to_recorder::CDS_PTZ, Bytes({1, 0, 0, 0, 5, 0, 12, 99})},
      {"01AA00", rec::to_recorder::CDS_PTZ, Bytes({0, 0, 0, 0, 2, 8, 0, 0})},
      {"01QQ07", rec::to_recorder::CDS_PTZ, Bytes({0, 0, 0, 0, 0, 0, 7, 0})},  // not in the table
      {"01PR" + Bytes({3, 1}), rec::to_recorder::CDS_PTZ_PRESET,
       Bytes({0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0})},
      {"01PRXX", rec::to_recorder::CDS_PTZ_PRESET,
       Bytes({0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    // The parameters go in as a bare pointer without a length, so each case holds its full six
    // characters.
    const RecorderRecord r = PtzRecord(c.params.data());
    EXPECT_EQ(r.kind, c.kind) << c.params;
    EXPECT_EQ(r.bytes, c.bytes) << c.params;
  }
  // The letters B to K count the tens and the digit the ones: B0 is 0, C3 is 13 and K9 above is
  // 99. L0 lies past the end and has class 0, as an unknown code does.
  EXPECT_EQ(LookupPtzCode("B0").number, 0);
  EXPECT_EQ(LookupPtzCode("C3").number, 13);
  EXPECT_EQ(LookupPtzCode("L0").ptzClass, 0);
}

TEST(ControlRecords, RemoteCommandAndHexText) {
  const std::string gc = "990A" + Bytes({1, 0, 0, 0}) + std::string(22, 'z');
  const RecorderRecord r = RemoteCommandRecord(gc.data());
  EXPECT_EQ(r.kind, rec::to_recorder::CDS_REMOTE_COMMAND);
  // The pairs change places: "0A" comes first as 10, then "99" as 0xFFFF. The four bytes behind
  // them are copied, while the z's do not reach the record, whose other 46 bytes are 0.
  std::string want = Bytes({10, 0, 0xFF, 0xFF, 1, 0, 0, 0});
  want.append(46, '\0');
  EXPECT_EQ(r.bytes, want);
  EXPECT_EQ(ParseHexText("0a"), 10u);
  EXPECT_EQ(ParseHexText("FF"), 255u);
  // Letters past F are not refused but count by their distance from '0': G is 23, so the text
  // gives 39.
  EXPECT_EQ(ParseHexText("1G"), 16u + ('G' - '0'));
}

class ControlPortTest : public rgate::testing::ServerTest {
 protected:
  void SetUp() override {
    WriteConfig(rgate::testing::BasicConfig());
    WriteStandardUsers();
    StartServer();
  }
  int controlPort() { return frame().ControlPort(); }
  FakeRecorder recorder_;
};

TEST_F(ControlPortTest, RequestsBecomeTheirRecordsForTheRecorder) {
  ASSERT_TRUE(recorder_.valid());
  // The login must live as long as the requests do, since the rights come from the logins open at
  // the address.
  auto login = LogIn("admin", "Secret1");
  TestClient control(controlPort());
  ASSERT_TRUE(control.Send("PT01ZI05"));
  ASSERT_TRUE(control.Send("GC990A" + Bytes({1, 0, 0, 0}) + std::string(22, '\0')));
  ASSERT_TRUE(control.Send("DF0301"));
  ASSERT_TRUE(control.Send("CB02100120130140"));
  // The colour request was sent last on this connection; with its record in, those of the three
  // before it can be checked without waiting.
  ASSERT_TRUE(recorder_.WaitFor(rec::to_recorder::CDS_SET_CAMERA_COLOR,
                                [](const std::string&) { return true; }));
  EXPECT_EQ(recorder_.Texts(rec::to_recorder::CDS_PTZ),
            std::vector<std::string>{Bytes({0, 0, 0, 0, 1, 11, 5, 0})});
  ASSERT_EQ(recorder_.Texts(rec::to_recorder::CDS_REMOTE_COMMAND).size(), 1u);
  EXPECT_EQ(recorder_.Texts(rec::to_recorder::CDS_REMOTE_COMMAND)[0].substr(0, 8),
            Bytes({10, 0, 0xFF, 0xFF, 1, 0, 0, 0}));
  const auto relay = recorder_.Texts(rec::to_recorder::CDS_OUTPUT);
  ASSERT_EQ(relay.size(), 1u);
  // Four numbers, low byte first: 1, 0, the relay 3 and its state 1. Unlike the camera of a
  // steering request, the relay keeps its number, and so does camera 2 in the colour record below.
  EXPECT_EQ(relay[0].substr(0, 16), Bytes({1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(recorder_.Texts(rec::to_recorder::CDS_SET_CAMERA_COLOR),
            std::vector<std::string>{Bytes({2, 0, 0, 0, 100, 120, 130, 140})});
  ASSERT_TRUE(control.Send("TI00"));
  const auto time = control.Read(16);
  ASSERT_TRUE(time);
  EXPECT_EQ(time->substr(0, 4), "TI20");
}

TEST_F(ControlPortTest, RightsOfEveryLoginOfTheAddressDecide) {
  ASSERT_TRUE(recorder_.valid());
  TestClient early(controlPort());
  ASSERT_TRUE(early.Send("BT02"));  // no login of the address yet
  EXPECT_FALSE(early.Read(1, 300));

  auto guest = LogIn("guest", "visit");
  TestClient control(controlPort());
  ASSERT_TRUE(control.Send("BT02"));  // a visitor may not power off
  ASSERT_TRUE(control.Send("PT01ZI05"));  // nor steer (no control right)
  ASSERT_TRUE(control.Send("NT12345"));  // the echo needs the address rule only
  // The echo is the first thing to be read, which shows that the two refused requests before it
  // were not answered.
  EXPECT_EQ(control.Read(2), std::optional<std::string>("ST"));

  auto admin = LogIn("admin", "Secret1");
  ASSERT_TRUE(control.Send("BT02"));  // the visitor's login still counts
  EXPECT_FALSE(control.Read(1, 300));
  guest.reset();
  // The log-off takes effect only when the frame has handled it. The control right, which the
  // guest lacks, is the sign that only the admin's login is left to count.
  ASSERT_TRUE(PumpUntil([&] { return frame().CommonRights("127.0.0.1").control; }));
  ASSERT_TRUE(control.Send("BT02"));
  EXPECT_EQ(control.Read(2), std::optional<std::string>("TC"));
  ASSERT_TRUE(PumpUntil([&] { return !recorder_.Posts().empty(); }));
  EXPECT_EQ(recorder_.Posts()[0], (FakeRecorder::Posted{rec::WM_SYSTEM_SHUTDOWN, 1, 0}));
  // Still empty at the end: the guest's steering request was dropped, not kept until the rights
  // allowed it.
  EXPECT_TRUE(recorder_.Texts(rec::to_recorder::CDS_PTZ).empty());
}

TEST_F(ControlPortTest, PushesReachOnlyClientsOfLoggedInAddresses) {
  ASSERT_TRUE(recorder_.valid());
  auto login = LogIn("admin", "Secret1");
  TestClient a(controlPort()), b(controlPort()), stranger(controlPort(), "127.0.0.2");
  // Reading the echo shows that the server has taken up the session; a push sent before that could
  // miss the client.
  ASSERT_TRUE(a.Send("NT12345") && a.Read(2));
  ASSERT_TRUE(b.Send("NT12345") && b.Read(2));
  rec::tagEVENT_NOTICE io;
  io.kind = 2;
  io.sensorStates[1] = 1;
  io.relayStates[3] = 1;
  std::atomic<bool> sent = false;
  std::thread sender([&] {
    win::SendOptions from;
    from.sender = "DVR";
    win::SendCopyData(kServerTitle, CDS_IO_STATE, win::RecordBytes(io), from);
    sent = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return sent.load(); }));  // the frame takes it on this thread
  sender.join();
  // Each state is a bit at its index: sensor 1 gives 2 and relay 3 gives 8, as two numbers with
  // the low byte first.
  const std::string di = "DI" + Bytes({2, 0, 0, 0, 8, 0, 0, 0});
  EXPECT_EQ(a.Read(10), di);
  EXPECT_EQ(b.Read(10), di);
  EXPECT_FALSE(stranger.Read(1, 300));
}

}  // namespace
