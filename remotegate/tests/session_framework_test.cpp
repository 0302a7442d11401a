// The session framework on its own: time limits and slow readers.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "remotegate/client_sock.h"
#include "remotegate/listener.h"
#include "remotegate/tests/test_client.h"

using namespace rgate;
using namespace std::chrono_literals;

namespace {

// A listener on loopback whose sessions use the base parser (no replies).
struct PlainListener {
  explicit PlainListener(uint32_t timeLimitMs = 0) {
    // The two leading zeros ask for no fixed port, so tests read the real one from
    // `listener.Port()`. The time limit is set inside the factory, before the session is handed to
    // the listener; with `timeLimitMs` 0 `SetTimeLimit` is not called at all.
    EXPECT_TRUE(listener.Start(
        0, 0,
        [timeLimitMs](CSessionList& owner) {
          auto session = std::make_unique<CClientSock>(&owner);
          if (timeLimitMs) session->SetTimeLimit(timeLimitMs);
          return session;
        },
        nullptr, "/nonexistent/halvane.dat", {}, "127.0.0.1"));
  }
  // Looks every 20 ms, 250 times, so it gives up after about 5 s. It wants the exact count: a
  // value that comes and goes between two looks is missed.
  bool WaitForCount(size_t count) {
    for (int i = 0; i < 250; ++i) {
      if (listener.Count() == count) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  CListener listener;
};

TEST(SessionFramework, TimeLimitEndsTheSessionWhateverItsActivity) {
  PlainListener server(200);
  TestClient client(server.listener.Port());
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() - start < 3s) {
    // Steady traffic, so that a limit restarted by each request would never run out and the test
    // would fail. The result is ignored because the server may close between two rounds.
    client.Send("NT12345");
    closed = client.ClosedWithoutData(50);
  }
  EXPECT_TRUE(closed);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST(SessionFramework, AClientThatStopsReadingIsDroppedOthersGoOn) {
  PlainListener server;
  TestClient reader(server.listener.Port()), stalled(server.listener.Port());
  // Both sessions must be in the list before the first send: the sending loop below runs only
  // while the count is 2.
  ASSERT_TRUE(server.WaitForCount(2));
  std::atomic<bool> done = false;
  std::atomic<size_t> received = 0;
  std::thread drain([&] {
    char buffer[65536];
    while (!done) {
      pollfd pfd{reader.fd(), POLLIN, 0};
      // The 20 ms limit brings the thread back to look at `done`; a bare `recv` could block for
      // good once sending ends, and `join` would hang.
      if (::poll(&pfd, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(reader.fd(), buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received += static_cast<size_t>(n);
    }
  });
  const std::string chunk(64 * 1024, 'x');
  size_t sent = 0;
  const auto start = std::chrono::steady_clock::now();
  // At most 400 chunks of 64 KiB, 25 MiB in all, are sent to fill the buffers of the client that
  // does not read. The loop ends as soon as a session leaves the list.
  for (int i = 0; i < 400 && server.listener.Count() == 2; ++i) {
    EXPECT_TRUE(server.listener.SendToAll(chunk.data(), static_cast<int>(chunk.size()), 0));
    sent += chunk.size();
  }
  // The stalled client's send buffer filled up; it was dropped, within a
  // bounded time, while the reader kept getting every byte.
  EXPECT_TRUE(server.WaitForCount(1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // The last bytes may still be under way when the stalled client is gone, so the reader gets up
  // to 5 s to catch up before `done` stops it.
  for (int i = 0; i < 250 && received < sent; ++i) std::this_thread::sleep_for(20ms);
  done = true;
  drain.join();
  EXPECT_EQ(received, sent);
}

}  // namespace

namespace {

// A session whose step cannot get its memory.
class StarvedSession : public CClientSock {
 public:
  using CClientSock::CClientSock;
  // Throws at the first step, so the session ends by an exception and not by a return value.
  int Process() override { throw std::bad_alloc(); }
};

}  // namespace

TEST(SessionFramework, AnAllocationFailureEndsOnlyThatSession) {
  std::atomic<int> made = 0;
  CListener listener;
  ASSERT_TRUE(listener.Start(
      0, 0,
      [&made](CSessionList& owner) -> std::unique_ptr<CClientSock> {
        // Only the first connection gets the starved session; later ones get the plain one, which
        // shows that the listener still accepts after the failure.
        if (made++ == 0) return std::make_unique<StarvedSession>(&owner);
        return std::make_unique<CClientSock>(&owner);
      },
      nullptr, "/nonexistent/halvane.dat", {}, "127.0.0.1"));
  TestClient starved(listener.Port());
  EXPECT_TRUE(starved.ClosedWithoutData());
  TestClient next(listener.Port());
  ASSERT_TRUE(next.connected());
  EXPECT_FALSE(next.ClosedWithoutData(300));  // served on: still open
}
