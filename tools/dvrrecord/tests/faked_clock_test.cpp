// What a program under a sped-up faked clock (libfaketime, as recording runs
// start the recorder) still does by the real clock: libfaketime shortens
// every wait by the speed, so a time-out must be reckoned by the monotonic
// clock, not by one wait's end.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"
#include "tools/dvrrecord/child_process.h"
#include "tools/dvrrecord/recording_run.h"

namespace recording_run {
namespace {

TEST(FakedClock, ASynchronousMessageWaitsItsWholeTimeOutForASlowAnswer) {
  ASSERT_FALSE(FaketimeLibrary().empty()) << "libfaketime (Debian package faketime)";
  TempRoot root;
  win::Endpoint slow("Slow", [](const win::Message& m) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return static_cast<win::LRESULT>(m.wParam + 1);
  });
  ASSERT_TRUE(slow.IsValid());
  std::atomic<bool> done{false};
  ProgramOutput sent;
  std::thread sender([&] {
    sent = RunProgram(std::filesystem::path(std::getenv("DVR_TEST_BIN")) / "winmsg",
                      {"--timeout", "3000", "send", "Slow", "0x400", "41"},
                      {"LD_PRELOAD=" + FaketimeLibrary().string(),
                       "FAKETIME=@2026-03-28 23:59:50 x20", "FAKETIME_DONT_FAKE_MONOTONIC=1"});
    done = true;
  });
  while (!done) slow.WaitAndDispatch(10);
  sender.join();
  EXPECT_EQ(sent.status, 0) << sent.output;
  EXPECT_NE(sent.output.find("42"), std::string::npos) << sent.output;
}

}  // namespace
}  // namespace recording_run
