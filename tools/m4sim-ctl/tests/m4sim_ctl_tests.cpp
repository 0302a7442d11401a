#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/boards/capture_board.h"
#include "platform/win/tests/temp_root.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
};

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

std::atomic<int> g_lossFrames{0};
void OnEncoded(void*, tagM4_ENCODE_FRAME* f) {
  if (f->channel == 1 && f->videoLoss) ++g_lossFrames;
}
void OnPreview(void*, tagM4_PREVIEW_FRAME*) {}

}  // namespace

TEST(M4SimCtl, RaisedSensorAndCutCameraShowUpOnTheBoard) {
  TempRoot root;
  std::ofstream(root.path() / "m4sim.ini") << "[M4Sim]\nBoards=1\nFrameRate=30\nLoopSeconds=1\n";
  EXPECT_EQ(Tool("status").status, 1) << "no board open yet";

  boards::CCaptureBoard board([](std::string_view) {});
  ASSERT_EQ(board.Open(boards::kBoardTypeM4, 1, 0, 0, 0, 4, {}, nullptr, OnPreview, OnEncoded), 1);
  ASSERT_EQ(board.StartCapture(-1), 1);

  const ToolRun sensor = Tool("sensor 3 on");
  EXPECT_EQ(sensor.status, 0) << sensor.out;
  int flags[32];
  ASSERT_EQ(board.QuerySensors(flags, 32), 1);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(flags[i], i == 3) << i;

  EXPECT_EQ(Tool("loss 1 on").status, 0);
  for (int i = 0; i < 200 && g_lossFrames == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_GT(g_lossFrames.load(), 0) << "the next frames of channel 1 report video loss";

  const ToolRun status = Tool("status");
  EXPECT_EQ(status.status, 0);
  EXPECT_NE(status.out.find("channel 1 enabled=1 capture=1 loss=1"), std::string::npos)
      << status.out;
  EXPECT_NE(status.out.find("sensors=0xFFFFFFF7"), std::string::npos);

  const ToolRun bad = Tool("loss 9 on");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("ERR"), std::string::npos);
  EXPECT_EQ(Tool("fly away").status, 1);
  board.Close();
}

TEST(M4SimCtl, Help) {
  const ToolRun help = Tool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: m4sim-ctl"), std::string::npos);
  EXPECT_EQ(Tool("").status, 1);
}
