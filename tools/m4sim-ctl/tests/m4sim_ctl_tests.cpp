/*
 * Runs the built m4sim-ctl as a child process against a simulated capture board opened inside the
 * test, then checks exit codes, printed text and the board's reaction. Each test starts with its
 * own temporary root, and those that open a board write m4sim.ini there first. The board reports
 * back through callbacks that count lost-video frames or keep preview pictures in globals, which
 * the tests poll with a time limit. Commands number cameras from 1, while the board's channels
 * start at 0.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#include "platform/boards/capture_board.h"
#include "platform/win/tests/temp_root.h"

namespace {

// Status stays -1 when the tool could not be started or did not exit normally.
struct ToolRun {
  int status;
  std::string out;
};

// Joins stderr to stdout and reads until the pipe ends before asking for the exit code, so the
// whole output is collected and the child can't block on a full pipe.
ToolRun Tool(const std::string& args) {
  const std::string cmd = std::string(M4SIM_CTL) + " " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ToolRun r{-1, {}};
  if (!p) return r;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int s = ::pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

// Atomic because the test polls it while the board's callback counts.
std::atomic<int> g_lossFrames{0};
void OnEncoded(void*, tagM4_ENCODE_FRAME* f) {
  // Channel 1 is the camera that commands call 2.
  if (f->channel == 1 && f->videoLoss) ++g_lossFrames;
}
void OnPreview(void*, tagM4_PREVIEW_FRAME*) {}

// The luma of camera 1's previews (packed 4:2:2), newest last.
std::mutex g_previewMutex;
// Shared by the callback and the test; touch it only with g_previewMutex held.
std::vector<std::vector<uint8_t>> g_previews;
void KeepPreview(void*, tagM4_PREVIEW_FRAME* f) {
  // Keeps one channel at one size, so that any two kept pictures have the same length and can be
  // compared byte by byte.
  if (f->channel != 0 || f->width != 352 || f->height != 240) return;
  std::vector<uint8_t> luma(352 * 240);
  // Each pixel takes two bytes with its luma in the second: pixel 0 reads byte 1, pixel 1 reads
  // byte 3.
  for (size_t i = 0; i < luma.size(); ++i) luma[i] = f->data[i * 2 + 1];
  // Locked after the copy is made, so the test waits for no more than the append.
  std::lock_guard lock(g_previewMutex);
  g_previews.push_back(std::move(luma));
}

// Of the previews kept from now on until there are `count`: how many
// differ from the one before inside the region and outside it (upper half).
std::pair<int, int> PreviewChanges(size_t count, int x, int y, int w, int h) {
  {
    // Drops older pictures, so a change made before this call is not counted.
    std::lock_guard lock(g_previewMutex);
    g_previews.clear();
  }
  // Waits at most 200 times 20 ms, about 4 seconds. The lock is released before each sleep so that
  // the callback can add pictures; on a timeout, the pictures that did arrive are compared.
  for (int i = 0; i < 200; ++i) {
    {
      std::lock_guard lock(g_previewMutex);
      if (g_previews.size() >= count) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::lock_guard lock(g_previewMutex);
  int inside = 0, outside = 0;
  // Starts at 1 because the first picture has none before it: 10 pictures give 9 comparisons.
  for (size_t i = 1; i < g_previews.size(); ++i) {
    // Flags for the whole picture, so it adds at most one to each count however many of its pixels
    // changed.
    bool in = false, out = false;
    // Stops at row 120 of 240; movement in the lower half is ignored.
    for (int py = 0; py < 120; ++py)
      for (int px = 0; px < 352; ++px) {
        // Rows lie one after another: pixel (20, 20) is at 20 * 352 + 20 = 7060.
        const size_t k = static_cast<size_t>(py * 352 + px);
        if (g_previews[i][k] == g_previews[i - 1][k]) continue;
        (px >= x && px < x + w && py >= y && py < y + h ? in : out) = true;
      }
    inside += in;
    outside += out;
  }
  return {inside, outside};
}

}  // namespace

TEST(M4SimCtl, RaisedSensorAndCutCameraShowUpOnTheBoard) {
  TempRoot root;
  std::ofstream(root.path() / "m4sim.ini") << "[M4Sim]\nBoards=1\nFrameRate=30\nLoopSeconds=1\n";
  // Must run before Open, as it expects the request to fail while nothing listens.
  EXPECT_EQ(Tool("status").status, 1) << "no board open yet";

  boards::CCaptureBoard board([](std::string_view) {});
  ASSERT_EQ(board.Open(boards::kBoardTypeM4, 1, 0, 0, 0, 4, {}, nullptr, OnPreview, OnEncoded), 1);
  ASSERT_EQ(board.StartCapture(-1), 1);

  const ToolRun sensor = Tool("sensor 3 on");
  EXPECT_EQ(sensor.status, 0) << sensor.out;
  int flags[32];
  ASSERT_EQ(board.QuerySensors(flags, 32), 1);
  // Compares all 32 inputs, so raising sensor 3 must also leave the others clear.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(flags[i], i == 3) << i;

  EXPECT_EQ(Tool("loss 2 on").status, 0);
  // Gives the board up to 5 seconds to deliver a frame marked as lost.
  for (int i = 0; i < 200 && g_lossFrames == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_GT(g_lossFrames.load(), 0) << "the next frames of channel 1 report video loss";

  const ToolRun status = Tool("status");
  EXPECT_EQ(status.status, 0);
  EXPECT_NE(status.out.find("camera 2 enabled=1 capture=1 loss=1"), std::string::npos)
      << status.out;
  // A clear bit means active: with input 3 raised, 0xFFFFFFFF loses the bit worth 8 and becomes
  // 0xFFFFFFF7.
  EXPECT_NE(status.out.find("sensors=0xFFFFFFF7"), std::string::npos);

  const ToolRun bad = Tool("loss 5 on");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("ERR"), std::string::npos);
  EXPECT_EQ(Tool("fly away").status, 1);

  // Cameras count from 1: camera 0 is none, and what the board does not
  // know points at the help.
  struct Case {
    const char* args;
    const char* says;
  } const refused[] = {
      {"loss 0 on", "ERR no such camera"},
      {"motion 5 0 0 8 8", "ERR no such camera"},
      {"motion 1 0 0 8", "(see --help)"},
      {"fly away", "(see --help)"},
  };
  // Checks the text as well as the status, since every refusal here exits with 1.
  for (const Case& c : refused) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
  board.Close();
}

TEST(M4SimCtl, Help) {
  TempRoot root;
  const ToolRun help = Tool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: m4sim-ctl"), std::string::npos);
  EXPECT_NE(help.out.find("Cameras are numbered from 1"), std::string::npos);
  EXPECT_EQ(Tool("").status, 1);

  // No board is open in this test, so status and horn have to fail with their hints; the other
  // cases end before the tool contacts a board.
  struct Case {
    const char* args;
    int status;
    const char* says;
  } const cases[] = {
      {"--bogus", 2, "m4sim-ctl: unknown option --bogus (see m4sim-ctl --help)"},
      {"--socket", 2, "--socket needs a path"},
      {"", 1, "no command given (see m4sim-ctl --help)"},
      {"status", 1, "is a program using the simulated board running?"},
      {"horn", 1, "SPEAKOUT=1"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
}

TEST(M4SimCtl, HornShowsTheOutputsWhileTheSpeakerBoardIsOpen) {
  TempRoot root;
  std::ofstream(root.path() / "m4sim.ini") << "[M4Sim]\nBoards=1\n[Horn]\nBoards=1\n";
  boards::CCaptureBoard board([](std::string_view) {});
  ASSERT_EQ(board.Open(0, 1, 0, 0, 1, 4, {}, nullptr, OnPreview, OnEncoded), 1);
  // All outputs off but index 2, which is the third digit of the printed line.
  int on[boards::CCaptureBoard::kHornCount] = {};
  on[2] = 1;
  ASSERT_EQ(board.SetHornStates(on, boards::CCaptureBoard::kHornCount), 1);
  const ToolRun open = Tool("horn");
  EXPECT_EQ(open.status, 0) << open.out;
  EXPECT_EQ(open.out, "0010000000000000\n");
  board.Close();
  // The same command after Close must fail, which shows that no old state is left to be printed.
  const ToolRun closed = Tool("horn");
  EXPECT_EQ(closed.status, 1) << "a closed board leaves no outputs to show: " << closed.out;
}

TEST(M4SimCtl, MotionMovesAPatchThroughItsRegionOfThePreviews) {
  TempRoot root;
  std::ofstream(root.path() / "m4sim.ini") << "[M4Sim]\nBoards=1\nFrameRate=30\n";
  boards::CCaptureBoard board([](std::string_view) {});
  ASSERT_EQ(board.Open(0, 1, 0, 0, 0, 4, {}, nullptr, KeepPreview, OnEncoded), 1);
  ASSERT_EQ(board.StartPreview(0), 1);
  // The baseline: without motion no pixel of the upper half may change, or the counts below would
  // prove nothing.
  EXPECT_EQ(PreviewChanges(10, 20, 20, 60, 40), std::make_pair(0, 0)) << "a still upper half";
  ASSERT_EQ(Tool("motion 1 20 20 60 40").status, 0);
  // The region covers columns 20 to 79 and rows 20 to 59, wholly inside the half that is compared.
  const auto [inside, outside] = PreviewChanges(10, 20, 20, 60, 40);
  // Ten pictures give nine comparisons, so one pair may show no movement.
  EXPECT_GE(inside, 8);
  EXPECT_EQ(outside, 0);
  ASSERT_EQ(Tool("motion 1 off").status, 0);
  // After the motion ends the pictures must stand still again, inside the region too.
  EXPECT_EQ(PreviewChanges(10, 20, 20, 60, 40), std::make_pair(0, 0));
  board.Close();
}
