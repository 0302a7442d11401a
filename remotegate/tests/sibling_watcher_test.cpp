// The watcher of the playback and settings programs: one code a change, in
// the order the programs come and go, and a stand-in program found by name.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/process.h"
#include "platform/win/tests/temp_root.h"
#include "remotegate/sibling_watcher.h"

using namespace rgate;
using namespace std::chrono_literals;

namespace {

// The watcher's callback and the test may use this from different threads, so every access to the
// list holds the mutex.
class Codes {
 public:
  void Add(int code) {
    std::lock_guard lock(mutex_);
    codes_.push_back(code);
  }
  // Waits up to 3 s for `n` codes.
  std::vector<int> Wait(size_t n) {
    // The lock is held only for the size and for the copy, never while sleeping, so `Add` can get
    // in. After the time limit it returns what has come so far, and the caller's comparison fails.
    for (int i = 0; i < 300 && Size() < n; ++i) std::this_thread::sleep_for(10ms);
    std::lock_guard lock(mutex_);
    return codes_;
  }

 private:
  size_t Size() {
    std::lock_guard lock(mutex_);
    return codes_.size();
  }
  std::mutex mutex_;
  std::vector<int> codes_;
};

TEST(SiblingWatcher, ReportsEachStartAndEndOnce) {
  std::atomic<bool> replay{false}, configurator{false};
  Codes codes;
  CSiblingWatcher::Options options;
  options.firstWait = 0ms;
  options.period = 10ms;
  // Stands in for the look at the real processes. The answers must be in the order of `names`, one
  // for each.
  options.areRunning = [&](const std::vector<std::string>& names) {
    std::vector<bool> running;
    for (const std::string& name : names)
      running.push_back(name == "Replay" ? replay.load() : name == "Configurator" && configurator.load());
    return running;
  };
  CSiblingWatcher watcher([&](int code) { codes.Add(code); }, options);
  watcher.Start();
  EXPECT_EQ(codes.Wait(1), std::vector<int>{2});  // nothing runs: no code of a program
  for (int round = 0; round < 2; ++round) {
    replay = true;
    // Waits for the code of each change before making the next, since a program that starts and
    // ends between two looks would go unseen. A round adds four codes: round 0 waits for 2 to 5 in
    // all, round 1 for 6 to 9.
    codes.Wait(2 + 4 * round);
    configurator = true;
    codes.Wait(3 + 4 * round);
    replay = false;
    codes.Wait(4 + 4 * round);
    configurator = false;
    codes.Wait(5 + 4 * round);
  }
  // Five more periods, in which a code reported twice would show up as a tenth entry.
  std::this_thread::sleep_for(50ms);
  watcher.Stop();
  // After the first 2, each round reads 6 and 7 for the start and end of Replay, with 4 and 5 for
  // Configurator one step behind.
  EXPECT_EQ(codes.Wait(9), (std::vector<int>{2, 6, 4, 7, 5, 6, 4, 7, 5}));
}

TEST(SiblingWatcher, FindsAStandInSettingsProgramByName) {
  TempRoot root;
  const auto program = root.path() / "Configurator";
  // The copy runs under the file name "Configurator", which is what the watcher looks for.
  std::filesystem::copy_file("/bin/sleep", program);
  Codes codes;
  CSiblingWatcher::Options options;
  options.firstWait = 0ms;
  options.period = 20ms;
  // Replay's codes left out: other programs on this machine may run one.
  CSiblingWatcher watcher(
      [&](int code) {
        if (code != 6 && code != 7) codes.Add(code);
      },
      options);
  watcher.Start();
  // The first look must be over before the program starts; otherwise its start would not be seen
  // as a change after code 2.
  codes.Wait(1);
  const auto pid = win::StartProcess({program.string(), "30"});
  ASSERT_TRUE(pid);
  EXPECT_EQ(codes.Wait(2), (std::vector<int>{2, 4}));
  win::EndProcess(*pid, 100);
  EXPECT_EQ(codes.Wait(3), (std::vector<int>{2, 4, 5}));
}

TEST(SiblingWatcher, StopEndsTheFirstWait) {
  Codes codes;
  CSiblingWatcher::Options options;
  options.firstWait = 60s;
  CSiblingWatcher watcher([&](int code) { codes.Add(code); }, options);
  watcher.Start();
  const auto before = std::chrono::steady_clock::now();
  // The watcher is still in its 60 s wait here, so `Stop` has to break it off; the 5 s below leave
  // room for a slow machine.
  watcher.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_TRUE(codes.Wait(0).empty());
}

}  // namespace
