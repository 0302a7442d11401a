#include "remotegate/login_guard.h"

#include <gtest/gtest.h>

#include <thread>

#include "remotegate/login_notice.h"

using namespace rgate;
using namespace std::chrono_literals;

TEST(LoginGuard, DelaysGrowAndTheAddressIsLockedOut) {
  CLoginGuard guard({.failuresPerSession = 3, .failuresPerAddress = 4, .firstDelay = 100ms,
                     .maxDelay = 300ms, .window = 600s});
  EXPECT_EQ(guard.RecordFailure("10.0.0.1"), 100ms);
  EXPECT_EQ(guard.RecordFailure("10.0.0.1"), 200ms);
  EXPECT_EQ(guard.RecordFailure("10.0.0.1"), 300ms);  // capped
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.1"));
  guard.RecordFailure("10.0.0.1");
  EXPECT_TRUE(guard.IsLockedOut("10.0.0.1"));
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.2"));  // other addresses go on
  guard.RecordSuccess("10.0.0.1");
  EXPECT_FALSE(guard.IsLockedOut("10.0.0.1"));
}

TEST(LoginGuard, FailuresAgeOut) {
  CLoginGuard guard({.failuresPerSession = 3, .failuresPerAddress = 1, .firstDelay = 1ms,
                     .maxDelay = 1ms, .window = 0s});
  guard.RecordFailure("10.0.0.1");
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
