/*
 * Drives the request parser over a Unix socket pair: a test writes raw bytes to one end, and
 * ReadStep on the session at the other end turns them into OnRequest calls, which a recording
 * subclass keeps for comparison. ReadStep gives 1 while the session may go on and 0 when it has to
 * end. A request with data is delivered only when its whole block has arrived, so tests with late
 * or large blocks write from a second thread while ReadStep waits. Size limits depend on whether
 * the session is logged in.
 */
#include "remotegate/protocol_parser.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "remotegate/client_sock.h"

using namespace rgate;

namespace {

struct Call {
  std::string code;
  std::string params;
  std::string data;
  bool operator==(const Call&) const = default;
};
// Googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// Call; without it a failed comparison would print raw bytes.
[[maybe_unused]] void PrintTo(const Call& c, std::ostream* os) {
  *os << c.code << "[" << c.params << "][" << c.data << "]";
}

class RecordingParser : public CProtocolParser {
 public:
  void OnRequest(CClientSock&, int index, const char* params, int paramCount, const char* data,
                 int dataLength) override {
    // The table index is turned back into its two letters. Parameters and data are copied by their
    // counts, so a zero byte does not end the copy and the record outlives the parser's buffers.
    calls.push_back({RequestCodes()[static_cast<size_t>(index)].code,
                     std::string(params, static_cast<size_t>(paramCount)),
                     std::string(data, static_cast<size_t>(dataLength))});
  }
  std::vector<Call> calls;
};

// A session on one end of a socket pair; the test writes to the other end.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    session.Attach(fds[0]);
    peer_ = fds[1];
  }
  ~Pipe() {
    if (peer_ >= 0) ::close(peer_);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void ClosePeer() {
    ::close(peer_);
    // Keeps the destructor from closing the same descriptor number a second time.
    peer_ = -1;
  }
  CClientSock session;

 private:
  int peer_ = -1;
};

}  // namespace

TEST(ProtocolParser, FramesWhateverWayTheBytesArrive) {
  const std::string fa = "FA" + std::string(40, 'p');
  // ET takes 21 parameter bytes, 17 and then the four length digits; 0010 announces the ten data
  // bytes after them. The digits are delivered as part of the parameters.
  const std::string et = "ET" + std::string(17, 'q') + "0010" + "0123456789";
  const std::string stream = "DA" + fa + et + "NT12345";
  const std::vector<Call> want = {{"DA", "", ""},
                                  {"FA", std::string(40, 'p'), ""},
                                  {"ET", std::string(17, 'q') + "0010", "0123456789"},
                                  {"NT", "12345", ""}};
  // Every cut of the stream into two reads gives the same calls.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    Pipe pipe;
    RecordingParser parser;
    pipe.Send(stream.substr(0, cut));
    // A cut inside a data block keeps the read step waiting for the rest.
    std::thread rest([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      pipe.Send(stream.substr(cut));
    });
    // One step may deliver several requests. The loop stops once all four are there, so that no
    // step waits on a socket with nothing left to send.
    for (int step = 0; step < 4 && parser.calls.size() < want.size(); ++step)
      ASSERT_EQ(parser.ReadStep(pipe.session), 1) << cut;
    rest.join();
    EXPECT_EQ(parser.calls, want) << "cut at " << cut;
  }
}

TEST(ProtocolParser, UnknownCodeDropsTheRestOfTheRead) {
  Pipe pipe;
  RecordingParser parser;
  pipe.Send("DA??DA");
  EXPECT_EQ(parser.ReadStep(pipe.session), 1);
  // The second DA above was thrown away with the unknown code, but the session lives on: the next
  // read starts afresh at a code, and DE is taken whole.
  pipe.Send("DE01");
  EXPECT_EQ(parser.ReadStep(pipe.session), 1);
  EXPECT_EQ(parser.calls, (std::vector<Call>{{"DA", "", ""}, {"DE", "01", ""}}));
}

TEST(ProtocolParser, DataBlockWaitsForItsLength) {
  Pipe pipe;
  RecordingParser parser;
  pipe.Send("ET" + std::string(17, '0') + "0010" + "abcd");
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pipe.Send("efghij");
  });
  EXPECT_EQ(parser.ReadStep(pipe.session), 1);
  late.join();
  ASSERT_EQ(parser.calls.size(), 1u);
  EXPECT_EQ(parser.calls[0].data, "abcdefghij");
}

TEST(ProtocolParser, CutShortOrOversizedBlocksEndTheSession) {
  {  // the peer closes before the announced block is complete
    Pipe pipe;
    RecordingParser parser;
    pipe.Send("ET" + std::string(17, '0') + "0010" + "abcd");
    pipe.ClosePeer();
    EXPECT_EQ(parser.ReadStep(pipe.session), 0);
    EXPECT_TRUE(parser.calls.empty());
  }
  {  // a 10-digit length beyond the data buffer (and beyond 32 bits)
    Pipe pipe;
    RecordingParser parser;
    pipe.Send("BK00" + std::string("9999999999") + "xx");
    EXPECT_EQ(parser.ReadStep(pipe.session), 0);
    EXPECT_TRUE(parser.calls.empty());
  }
}

TEST(ProtocolParser, ClosedPeerEndsTheSession) {
  Pipe pipe;
  RecordingParser parser;
  pipe.ClosePeer();
  EXPECT_EQ(parser.ReadStep(pipe.session), 0);
}

TEST(ProtocolParser, FieldToNumberStopsAtTheFirstNonDigit) {
  EXPECT_EQ(FieldToNumber("xx0042yy", 2, 4), 42);
  EXPECT_EQ(FieldToNumber("12a4", 0, 4), 12);
  // Ten nines exceed 32 bits, so the result has to be a 64-bit number.
  EXPECT_EQ(FieldToNumber("9999999999", 0, 10), 9999999999LL);
}

TEST(ProtocolParser, DataBlockAtTheLimitIsTakenOneAboveEndsTheSession) {
  const int64_t limit = CProtocolParser::kMaxDataBytes;
  const int64_t before = CProtocolParser::kMaxDataBytesBeforeLogin;
  struct Case {
    bool loggedIn;
    int64_t length;
    bool taken;
  };
  // Before a login no request needs more than a few kilobytes.
  for (const Case& c : {Case{true, limit, true}, Case{true, limit + 1, false},
                        Case{false, before, true}, Case{false, before + 1, false},
                        Case{false, limit, false}}) {
    SCOPED_TRACE(testing::Message() << c.loggedIn << " " << c.length);
    Pipe pipe;
    RecordingParser parser;
    parser.SetLoggedIn(pipe.session, c.loggedIn);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(c.length));
    // A large block can fill the socket's buffer and hold up the writer until ReadStep drains it,
    // hence the thread. For a refused length only the header is sent, which shows that the
    // announcement alone ends the session.
    std::thread writer([&] {
      pipe.Send("BK00" + std::string(digits));
      if (c.taken) pipe.Send(std::string(static_cast<size_t>(c.length), 'z'));
    });
    const int result = parser.ReadStep(pipe.session);
    writer.join();
    if (c.taken) {
      EXPECT_EQ(result, 1);
      ASSERT_EQ(parser.calls.size(), 1u);
      EXPECT_EQ(parser.calls[0].data.size(), static_cast<size_t>(c.length));
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(parser.calls.empty());
    }
  }
}

TEST(ProtocolParser, EmptyDataBlockIsARequestWithoutData) {
  Pipe pipe;
  RecordingParser parser;
  // The empty block must neither wait for data nor swallow the NT behind it; both requests come
  // out of one step.
  pipe.Send("AA0000NT12345");
  EXPECT_EQ(parser.ReadStep(pipe.session), 1);
  EXPECT_EQ(parser.calls, (std::vector<Call>{{"AA", "0000", ""}, {"NT", "12345", ""}}));
}

TEST(ProtocolParser, BlockThatStopsComingEndsTheSessionInTime) {
  using namespace std::chrono_literals;
  struct Case {
    const char* what;
    bool loggedIn;
    uint32_t requestDeadlineMs;
    uint32_t sessionTimeLimitMs;  // the login deadline of a session without a login
    uint32_t idleTimeoutMs;
  };
  // Each row sets one limit to 300 ms and the others to 60000 or 0. The peer stays open, and a
  // return within 3 seconds cannot come from a 60-second limit.
  for (const Case& c : {Case{"request deadline", true, 300, 0, 0},
                        Case{"login deadline", false, 60000, 300, 0},
                        Case{"idle time-out", true, 60000, 0, 300}}) {
    SCOPED_TRACE(c.what);
    Pipe pipe;
    RecordingParser parser;
    parser.SetLoggedIn(pipe.session, c.loggedIn);
    parser.SetRequestDeadline(c.requestDeadlineMs);
    pipe.session.SetTimeLimit(c.sessionTimeLimitMs);
    pipe.session.SetIdleTimeout(c.idleTimeoutMs);
    // 19 MB announced once logged in (4,000 bytes before), 5 bytes sent.
    pipe.Send(c.loggedIn ? "BK000019464192abcde" : "BK000000004000abcde");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(parser.ReadStep(pipe.session), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(parser.calls.empty());
  }
}
