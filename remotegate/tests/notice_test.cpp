// Event notices to remote monitoring clients: the datagram's bytes, the
// addresses it goes to, the "EM" records of registered clients and their
// acknowledgements, and who may hand the server a notice.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "common/records/rgate_records.h"
#include "platform/win/winmsg.h"
#include "remotegate/notice_datagram.h"
#include "remotegate/tests/fake_recorder.h"
#include "remotegate/tests/server_fixture.h"
#include "remotegate/tests/test_client.h"
#include "remotegate/tests/udp_receiver.h"

using namespace rgate;
using dvr::records::tagEVENT_NOTICE;
using rgate::testing::FakeRecorder;
using rgate::testing::PumpUntil;
using rgate::testing::UdpReceiver;
using namespace std::chrono_literals;

namespace {

// Copied out with memcpy, since a word may start at an unaligned offset such as 42. The offset
// plus 4 must not pass the end of the bytes.
int32_t Word(const std::string& bytes, size_t offset) {
  int32_t w;
  std::memcpy(&w, bytes.data() + offset, 4);
  return w;
}

tagEVENT_NOTICE Notice(int kind, uint32_t cameras, int index) {
  tagEVENT_NOTICE n;
  n.kind = kind;
  n.cameraMask = cameras;
  n.index = index;
  return n;
}

// The parts add up to the 49: seven 4-byte words, the five text bytes at 28 and a 16-byte
// SYSTEMTIME at 33.
TEST(NoticeDatagram, SensorNoticeIsFortyNineBytes) {
  CNoticeStates states;
  // Day of week 6 and 123 milliseconds go in so that the zeros checked below prove both are
  // cleared.
  const win::SYSTEMTIME time{2026, 12, 6, 19, 10, 5, 9, 123};
  const std::string d = BuildNoticeDatagram(states.Words(Notice(1, 0x4, 3)), NoticeText(0, "AB12"),
                                            time);
  ASSERT_EQ(d.size(), 49u);
  const int32_t want[7] = {11, 1, 4, 3, 2, 1, 5};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Word(d, 4 * i), want[i]) << "word " << i;
  EXPECT_EQ(d.substr(28, 5), "0AB12");
  win::SYSTEMTIME sent;
  std::memcpy(&sent, d.data() + 33, sizeof sent);
  EXPECT_EQ(sent.wYear, 2026);
  EXPECT_EQ(sent.wSecond, 9);
  EXPECT_EQ(sent.wDayOfWeek, 0);
  EXPECT_EQ(sent.wMilliseconds, 0);

  // The event record holds the same parts in another order: the code (2 bytes), the first six
  // words (24), the time (16), then the text's length (4) right before the text (5), 51 in all.
  const std::string em = BuildEventRecord(states.Words(Notice(1, 0x4, 3)), "0AB12", time);
  ASSERT_EQ(em.size(), 51u);
  EXPECT_EQ(em.substr(0, 2), "EM");
  EXPECT_EQ(em.substr(2, 24), d.substr(0, 24));
  EXPECT_EQ(em.substr(26, 16), d.substr(33, 16));
  EXPECT_EQ(Word(em, 42), 5);
  EXPECT_EQ(em.substr(46), "0AB12");
}

TEST(NoticeDatagram, IoNoticesCarryTheFirstChangedRelayOnce) {
  CNoticeStates states;
  tagEVENT_NOTICE io = Notice(6, 0, 0);
  io.relayStates[2] = 1;
  io.relayStates[5] = 1;
  struct Case {
    int32_t index, marker, value;
  };
  // Relay 2 changed, then relay 5 (one change a notice), then nothing.
  for (const Case want : {Case{2, 1, 1}, Case{5, 1, 1}, Case{-1, -1, -1}}) {
    // Words compares the relays with the states kept from earlier calls and takes over only the
    // one it reports. So the same record gives relay 2, then relay 5, which was still pending,
    // then none.
    const NoticeWords w = states.Words(io);
    EXPECT_EQ(w.word[3], want.index);
    EXPECT_EQ(w.word[4], want.marker);
    EXPECT_EQ(w.word[5], want.value);
  }
  // Another kind keeps its state word and -1, -1.
  const NoticeWords other = states.Words(Notice(0, 1, 7));
  EXPECT_EQ(other.word[3], 7);
  EXPECT_EQ(other.word[4], -1);
  EXPECT_EQ(other.word[5], -1);
}

void SendNotice(const tagEVENT_NOTICE& notice, std::string_view sender = "Dvr") {
  win::SendOptions options;
  options.sender = sender;
  win::SendCopyData(kServerTitle, CDS_EVENT_NOTICE, win::RecordBytes(notice), options);
}

class NoticeTest : public rgate::testing::ServerTest {
 protected:
  // The notice target and the further addresses on loopback.
  void Start(const std::string& extra = "") {
    // The target is bound before this, on a port the system picked, because that port has to stand
    // in the configuration as NETPORT4 when the server starts.
    ASSERT_TRUE(recorder_.valid());
    ASSERT_TRUE(target_.bound());
    WriteConfig(rgate::testing::BasicConfig(
        "NotifyUSE=1\nNotifyIP=127.0.0.1\nMainCode=AB12\nNETPORT4=" +
        std::to_string(target_.port()) + "\n" + extra));
    WriteStandardUsers();
    StartServer();
  }
  // A logged-in client registered with "EN" 01 07 00 02.
  void Register(TestClient& client) {
    ASSERT_TRUE(client.Send(TestClient::Login("admin", "Secret1")));
    ASSERT_EQ(client.Read(4), std::optional<std::string>("FAOK"));
    // The reply is 64 bytes long; left unread, these 60 would be taken for the answer to "EN".
    client.Read(60, 300);  // the rest of the login reply
    std::string en = "EN";
    // The length 4 is given because the third byte is zero: read as a plain C string, the text
    // would end after two bytes. The whole request is 2 + 4 + 10 = 16 bytes.
    en += std::string("\x01\x07\x00\x02", 4) + std::string(10, '\0');
    ASSERT_TRUE(client.Send(en));
    ASSERT_EQ(client.Read(4), std::optional<std::string>("EN00"));
  }

  FakeRecorder recorder_;  // the notices count only from the recorder's window
  UdpReceiver target_{"127.0.0.1", 0};
};

TEST_F(NoticeTest, GoesToTheTargetTheSecondPortAndTheFurtherAddresses) {
  UdpReceiver second("127.0.0.1", 0);
  // The further addresses are served on the target's port, so these receivers share its number;
  // they can, because each binds a different loopback address.
  UdpReceiver two("127.0.0.2", target_.port()), three("127.0.0.3", target_.port());
  ASSERT_TRUE(two.bound() && three.bound());
  Start("NETPORT8=" + std::to_string(second.port()) +
        "\nNotifyIP2=127.0.0.2\nNotifyIP3=127.0.0.3\n");
  SendNotice(Notice(1, 0x4, 3));
  for (UdpReceiver* r : {&target_, &second, &two, &three}) {
    const auto d = r->Read();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size(), 49u);
    EXPECT_EQ(Word(*d, 4), 1);
    EXPECT_EQ(d->substr(28, 5), "0AB12");
  }
  EXPECT_FALSE(second.Read(200));  // the further addresses on NETPORT4 only
}

TEST_F(NoticeTest, OnlyTheRecordersOwnNoticesCount) {
  Start();
  SendNotice(Notice(0, 1, -1), "winmsg");
  SendNotice(Notice(0, 1, -1), "SomeoneElse");
  EXPECT_FALSE(target_.Read(500));
  // Mask 2 sets this notice apart from the refused ones with mask 1: if one of those came through
  // late, the word at offset 8 would be 1.
  SendNotice(Notice(0, 2, -1));
  const auto d = target_.Read();
  ASSERT_TRUE(d);
  EXPECT_EQ(Word(*d, 8), 2);
}

TEST_F(NoticeTest, RegisteredClientsGetEventRecordsAndAcknowledge) {
  Start();
  TestClient registered(port()), onlyLoggedIn(port()), other(port(), "127.0.0.2");
  Register(registered);
  ASSERT_TRUE(onlyLoggedIn.Send(TestClient::Login("admin", "Secret1")));
  ASSERT_TRUE(onlyLoggedIn.Read(4));
  // Read away so that the rest of this login reply can't break the silence checked at the end.
  onlyLoggedIn.Read(60, 300);
  std::string en = "EN";
  en += std::string(14, '\0');  // operation 0 registers nothing
  ASSERT_TRUE(other.Send(en));  // and not before a login either
  // The second round shows that a registration outlasts a notice the client has acknowledged.
  for (int round = 0; round < 2; ++round) {
    SendNotice(Notice(0, 8, -1));
    const auto em = registered.Read(51);
    ASSERT_TRUE(em) << "round " << round;
    EXPECT_EQ(em->substr(0, 2), "EM");
    EXPECT_EQ(Word(*em, 2 + 8), 8);
    EXPECT_EQ(em->substr(46), "0AB12");
    ASSERT_TRUE(registered.Send(std::string("EM\0\0\0", 5)));
  }
  EXPECT_FALSE(onlyLoggedIn.Read(1, 300));
  EXPECT_FALSE(other.Read(1, 300));
  EXPECT_EQ(frame().Context().events.Entries().size(), 1u);
}

TEST_F(NoticeTest, AClientThatNeverAcknowledgesDelaysTheNextNoticeOnly) {
  Start();
  TestClient silent(port());
  Register(silent);
  SendNotice(Notice(0, 1, -1));
  ASSERT_TRUE(target_.Read());
  // The clock starts once the first datagram has arrived. The server is then left waiting for the
  // "EM" that this client never sends.
  const auto first = std::chrono::steady_clock::now();
  // The frame takes the recorder's next records at once meanwhile.
  SendNotice(Notice(0, 2, -1));
  SendNotice(Notice(0, 4, -1));
  EXPECT_LT(std::chrono::steady_clock::now() - first, 1s);
  // Waits up to 5 s, longer than the 3.5 s allowed below, so that a late datagram fails on its
  // delay and not as a missing one.
  ASSERT_TRUE(target_.Read(5000));
  const auto delay = std::chrono::steady_clock::now() - first;
  EXPECT_GT(delay, 1800ms);
  EXPECT_LT(delay, 3500ms);
}

}  // namespace
