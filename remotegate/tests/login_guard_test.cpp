#include "remotegate/login_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "remotegate/login_notice.h"

using namespace rgate;
using namespace std::chrono_literals;

TEST(LoginGuard, DelaysGrowAndTheAddressIsLockedOut) {
  CLoginGuard guard({.failuresPerSession = 3, .failuresPerAddress = 4, .firstDelay = 100ms,
                     .maxDelay = 300ms, .window = 600s});
  EXPECT_EQ(guard.RecordFailure("10.0.0.1", "admin"), 100ms);
  EXPECT_EQ(guard.RecordFailure("10.0.0.1", "admin"), 200ms);
  EXPECT_EQ(guard.RecordFailure("10.0.0.1", "admin"), 300ms);  // capped
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.1"));
  guard.RecordFailure("10.0.0.1", "admin");
  EXPECT_TRUE(guard.IsLockedOut("10.0.0.1"));
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.2"));  // other addresses go on
  guard.RecordSuccess("10.0.0.1", "admin");
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.1"));
}

TEST(LoginGuard, AttemptsInFlightCountBeforeTheirCheck) {
  CLoginGuard guard({.failuresPerSession = 3, .failuresPerAddress = 10, .firstDelay = 1ms,
                     .maxDelay = 1ms, .window = 600s});
  // 64 attempts at once, none decided yet: no more than the limit get in.
  std::atomic<int> admitted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 64; ++i)
    threads.emplace_back([&] { admitted += guard.BeginAttempt("10.0.0.1") ? 1 : 0; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(admitted, 10);
  EXPECT_TRUE(guard.IsLockedOut("10.0.0.1"));
  EXPECT_TRUE(guard.BeginAttempt("10.0.0.2"));  // other addresses go on
  // Decided as failures they keep the address locked; one success frees a slot.
  for (int i = 0; i < 9; ++i) guard.RecordFailure("10.0.0.1", "admin");
  guard.RecordSuccess("10.0.0.1", "guest");
  EXPECT_EQ(guard.Count("10.0.0.1"), 9);
  EXPECT_TRUE(guard.BeginAttempt("10.0.0.1"));
}

TEST(LoginGuard, ASuccessForgetsTheFailuresOfItsOwnAccountOnly) {
  CLoginGuard guard({.failuresPerSession = 3, .failuresPerAddress = 6, .firstDelay = 1ms,
                     .maxDelay = 1ms, .window = 600s});
  // Guesses at one account alternate with good logins of another.
  int guesses = 0;
  while (guard.BeginAttempt("10.0.0.1") && guesses < 100) {
    guard.RecordFailure("10.0.0.1", "admin");
    ++guesses;
    if (!guard.BeginAttempt("10.0.0.1")) break;
    guard.RecordSuccess("10.0.0.1", "guest");
  }
  EXPECT_EQ(guesses, 6);
  // The account that failed is cleared by its own success.
  guard.RecordSuccess("10.0.0.1", "admin");
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.1"));
  EXPECT_EQ(guard.Count("10.0.0.1"), 0);
}

TEST(LoginGuard, FailuresAgeOut) {
  CLoginGuard guard({.failuresPerSession = 3, .failuresPerAddress = 1, .firstDelay = 1ms,
                     .maxDelay = 1ms, .window = 0s});
  guard.RecordFailure("10.0.0.1", "admin");
  std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.1"));
}

TEST(LoginNotice, RepeatsWithinThreeSecondsAreHeldBack) {
  CLoginNoticeMemory notices;
  EXPECT_TRUE(notices.ShouldSend("admin,127.0.0.1", 100));
  EXPECT_FALSE(notices.ShouldSend("admin,127.0.0.1", 102));  // clears the memory
  EXPECT_TRUE(notices.ShouldSend("admin,127.0.0.1", 102));
  EXPECT_TRUE(notices.ShouldSend("admin,127.0.0.1", 105));   // 3 seconds later
  EXPECT_TRUE(notices.ShouldSend("guest,127.0.0.1", 105));   // another text
  EXPECT_TRUE(notices.ShouldSend("guest,127.0.0.1", 165));   // a minute on: sent
}
