#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/eventlog/event_log_file.h"
#include "tools/dvrlog/print_records.h"

using dvr::eventlog::CEventLogFile;
using dvr::eventlog::MakeLogRecord;

namespace {
namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string out;
};

class DvrlogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("dvr-dvrlog-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "drives" / "c");
    CEventLogFile file;
    file.SetFreeSpaceSource([](const fs::path&) { return uint64_t{1} << 40; });
    ASSERT_EQ(file.Open((root_ / "drives" / "c" / "RecorderLog.dat").string(), 5), 1);
    win::SYSTEMTIME t{2026, 12, 6, 19, 1, 30, 0, 123};
    file.Write(MakeLogRecord(103, 4, 0, t, 2, "Motion\tcam 3"));
    file.Write(MakeLogRecord(101, 0, 0, t, 2, "Start"));
  }
  void TearDown() override { fs::remove_all(root_); }

  ToolRun Dvrlog(const std::string& args) {
    std::string command = "DVR_ROOT='" + root_.string() + "' " DVRLOG_BIN " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  fs::path root_;
};

TEST_F(DvrlogTest, PrintsTheConfiguredLogsRecordsBehindTheHeader) {
  ToolRun run = Dvrlog("");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "#1 2026-12-19 01:30:00.123 type=103 mask=0x00000004 sub=0 origin=2 "
            "text=Motion\\tcam 3\n"
            "#2 2026-12-19 01:30:00.123 type=101 mask=0x00000000 sub=0 origin=2 text=Start\n");
  EXPECT_EQ(Dvrlog("--type 101 'C:\\RecorderLog.dat'").out.find("#2 "), 0u);
  EXPECT_EQ(Dvrlog("--all").out.rfind("#0 0000-00-00", 0), 0u);
}

TEST_F(DvrlogTest, FailuresExitNonZero) {
  EXPECT_EQ(Dvrlog("--help").status, 0);
  EXPECT_EQ(Dvrlog("--bogus").status, 2);
  EXPECT_EQ(Dvrlog("'C:\\missing.dat'").status, 1);
  std::ofstream(root_ / "drives" / "c" / "RecorderLog.dat", std::ios::app) << "partial";
  ToolRun run = Dvrlog("");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("#2 "), std::string::npos);  // the whole records still print
}

TEST(DvrlogEscapeTest, ControlCharactersAreVisible) {
  EXPECT_EQ(dvrlog::EscapeText("a\\b\nc\x01"), "a\\\\b\\nc\\x01");
}

}  // namespace
