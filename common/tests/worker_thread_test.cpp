/*
 * Checks the bounded wait for a worker thread in its three outcomes: nothing left to wait for,
 * time run out, and a worker that ends during the wait. The workers loop on an atomic flag, which
 * has to be cleared before the worker goes out of scope, because its destructor joins.
 */
#include "common/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace dvr {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(WaitForThreadPumpingTest, NullOrEndedThreadGivesTrueAtOnce) {
  EXPECT_TRUE(WaitForThreadPumping(nullptr, 3000));
  WorkerThread ended([] {});
  ended.Join();
  int pumped = 0;
  const auto start = steady_clock::now();
  EXPECT_TRUE(WaitForThreadPumping(&ended, 3000, [&pumped] { ++pumped; }));
  EXPECT_LT(steady_clock::now() - start, milliseconds(500));
  // An ended thread is noticed before the first pump, so the pump is never called.
  EXPECT_EQ(pumped, 0);
}

TEST(WaitForThreadPumpingTest, RunningThreadTimesOutWhilePumping) {
  std::atomic<bool> run{true};
  WorkerThread worker([&run] {
    while (run.load()) std::this_thread::sleep_for(milliseconds(1));
  });
  int pumped = 0;
  const auto start = steady_clock::now();
  EXPECT_FALSE(WaitForThreadPumping(&worker, 100, [&pumped] { ++pumped; }));
  EXPECT_GE(steady_clock::now() - start, milliseconds(100));
  EXPECT_GT(pumped, 0) << "the caller's events are handled while it waits";
  EXPECT_FALSE(WaitForThreadPumping(&worker, 20)) << "without a pump, too";

  // The same worker that timed out above can still be waited for later, so a timeout leaves it
  // usable.
  run = false;
  EXPECT_TRUE(WaitForThreadPumping(&worker, 5000, [] {}));
}

TEST(WaitForThreadPumpingTest, PumpCanEndTheThreadItWaitsFor) {
  // The stop request arrives through the pumped events, as a posted message would.
  std::atomic<bool> run{true};
  WorkerThread worker([&run] {
    while (run.load()) std::this_thread::sleep_for(milliseconds(1));
  });
  EXPECT_TRUE(WaitForThreadPumping(&worker, 5000, [&run] { run = false; }));
}

}  // namespace

}  // namespace dvr
