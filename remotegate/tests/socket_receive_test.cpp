// CSocketBase::Receive after LookAgainBeforeSleeping: bytes that come within
// the window are taken without the thread going to sleep; a silent peer is
// still waited for as long as asked, and a peer that closes meanwhile ends
// the read at once.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "remotegate/socket_base.h"

using namespace rgate;
using Clock = std::chrono::steady_clock;

namespace {

// The times the calling thread has gone to sleep so far.
long Sleeps() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

struct SocketPair {
  SocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    reader.AttachHandle(fds[0]);
    peer = fds[1];
  }
  ~SocketPair() {
    if (peer >= 0) ::close(peer);
  }
  // Sends `text` from the peer after `delay`, on its own thread.
  std::thread SendLater(std::chrono::milliseconds delay, const char* text) {
    return std::thread([this, delay, text] {
      std::this_thread::sleep_for(delay);
      EXPECT_GT(::send(peer, text, std::strlen(text), MSG_NOSIGNAL), 0);
    });
  }
  CSocketBase reader;
  int peer = -1;
};

}  // namespace

TEST(SocketReceive, BytesThatComeWhileItLooksAgainAreTakenWithoutSleeping) {
  // A window far longer than the sender's delay, so that a slow machine still
  // sends within it; the sleeping read beside it shows what is counted.
  struct Case {
    bool lookAgain;
    bool sleeps;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SocketPair pair;
    std::thread sender = pair.SendLater(std::chrono::milliseconds(20), "EH");
    if (c.lookAgain) pair.reader.LookAgainBeforeSleeping(2'000'000);
    const long before = Sleeps();
    char buffer[16];
    const int n = pair.reader.Receive(buffer, sizeof buffer, 5);
    const long slept = Sleeps() - before;
    sender.join();
    ASSERT_EQ(n, 2) << c.lookAgain;
    EXPECT_EQ(std::string(buffer, 2), "EH");
    EXPECT_EQ(slept > 0, c.sleeps) << "look again " << c.lookAgain << ", slept " << slept;
  }
}

TEST(SocketReceive, ASilentPeerIsWaitedForAsLongAsAskedAndTheWindowServesOneReceive) {
  SocketPair pair;
  pair.reader.LookAgainBeforeSleeping(1000);
  char buffer[16];
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(pair.reader.Receive(buffer, sizeof buffer, 1), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  // The window was used up: the next read sleeps until its bytes come.
  std::thread sender = pair.SendLater(std::chrono::milliseconds(20), "EC");
  const long before = Sleeps();
  EXPECT_EQ(pair.reader.Receive(buffer, sizeof buffer, 5), 2);
  EXPECT_GT(Sleeps() - before, 0);
  sender.join();
}

TEST(SocketReceive, APeerThatClosesWhileItLooksAgainEndsTheReadAtOnce) {
  SocketPair pair;
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(pair.peer);
    pair.peer = -1;
  });
  pair.reader.LookAgainBeforeSleeping(2'000'000);
  char buffer[16];
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(pair.reader.Receive(buffer, sizeof buffer, 5), -2);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  closer.join();
  EXPECT_FALSE(pair.reader.IsConnected());
}
