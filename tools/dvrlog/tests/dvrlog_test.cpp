/*
 * Runs the built dvrlog program through the shell and compares its output and exit status, then
 * tests the name and escape functions directly. The fixture gives each test a fresh system folder
 * with a log of two records, 103 and then 101, and the expected "#1" and "#2" rest on that order.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/eventlog/event_log_file.h"
#include "tools/dvrlog/log_type_names.h"
#include "tools/dvrlog/print_records.h"

using dvr::eventlog::CEventLogFile;
using dvr::eventlog::MakeLogRecord;

namespace {
namespace fs = std::filesystem;

// The status is the program's exit status, or -1 when it did not exit normally, for instance when
// a signal ended it.
struct ToolRun {
  int status;
  std::string out;
};

class DvrlogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("dvr-dvrlog-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "drives" / "c");
    CEventLogFile file;
    // A fixed 2^40 bytes free, so that the test does not depend on the machine's disk.
    file.SetFreeSpaceSource([](const fs::path&) { return uint64_t{1} << 40; });
    ASSERT_EQ(file.Open((root_ / "drives" / "c" / "RecorderLog.dat").string(), 5), 1);
    // The third value is the day of the week (6, Saturday); the day of the month, 19, follows it.
    win::SYSTEMTIME t{2026, 12, 6, 19, 1, 30, 0, 123};
    file.Write(MakeLogRecord(103, 4, 0, t, 2, "Motion\tcam 3"));
    file.Write(MakeLogRecord(101, 0, 0, t, 2, "Start"));
  }
  void TearDown() override { fs::remove_all(root_); }

  // Standard output, and standard error too when `withErrors`.
  ToolRun Dvrlog(const std::string& args, bool withErrors = false) {
    // DVRLOG_BIN is a string literal joined to its neighbours. The shell splits the arguments, so
    // a Windows path needs single quotes to keep its backslashes.
    std::string command = "DVR_ROOT='" + root_.string() + "' " DVRLOG_BIN " " + args +
                          (withErrors ? " 2>&1" : " 2>/dev/null");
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
  // SetUp writes no halvane.dat, so this run relies on the log name the config store supplies by
  // itself.
  ToolRun run = Dvrlog("");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "#1 2026-12-19 01:30:00.123 MOTION type=103 mask=0x00000004 sub=0 origin=2 "
            "text=Motion\\tcam 3\n"
            "#2 2026-12-19 01:30:00.123 SYSTEM type=101 mask=0x00000000 sub=0 origin=2 text=Start\n");
  // Position 0 shows that record 1 was left out while record 2 kept its number.
  EXPECT_EQ(Dvrlog("--type 101 'C:\\RecorderLog.dat'").out.find("#2 "), 0u);
  // By name, in either case; names and codes of every kind.
  EXPECT_EQ(Dvrlog("--type motion").out.find("#1 "), 0u);
  EXPECT_EQ(Dvrlog("--type MOTION").out.find("#2 "), std::string::npos);
  // Block 0 is the header, whose date is all zeros; it shows only with --all.
  EXPECT_EQ(Dvrlog("--all").out.rfind("#0 0000-00-00", 0), 0u);
}

TEST_F(DvrlogTest, FailuresExitNonZero) {
  EXPECT_EQ(Dvrlog("--help").status, 0);
  EXPECT_EQ(Dvrlog("--bogus").status, 2);
  EXPECT_EQ(Dvrlog("'C:\\missing.dat'").status, 1);
  // Seven bytes, far short of a 404-byte record, make the partial ending.
  std::ofstream(root_ / "drives" / "c" / "RecorderLog.dat", std::ios::app) << "partial";
  ToolRun run = Dvrlog("");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("#2 "), std::string::npos);  // the whole records still print
}

TEST_F(DvrlogTest, ErrorsNameTheirReason) {
  const struct {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"'C:\\missing.dat'", 1, "missing.dat: No such file or directory\n"},
      {"/", 1, "cannot read /: Is a directory\n"},
      {"--type FLY", 2, "dvrlog: unknown record type 'FLY' (see dvrlog --help)\n"},
      {"--type", 2, "dvrlog: --type needs a NAME or CODE (see dvrlog --help)\n"},
      {"a b", 2, "dvrlog: one FILE only, not also 'b' (see dvrlog --help)\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = Dvrlog(c.args, true);
    EXPECT_EQ(run.status, c.status) << c.args;
    // Only the end is compared, since the message for a missing file holds the temporary folder's
    // path.
    EXPECT_TRUE(run.out.ends_with(c.message)) << c.args << ": " << run.out;
  }
}

TEST(DvrlogTypeNames, EveryLogKindByNameAndCode) {
  const struct {
    int32_t code;
    const char* name;
  } kinds[] = {{101, "SYSTEM"}, {102, "SENSOR/RELAY"}, {103, "MOTION"}, {104, "USER"},
               {105, "LOSS"},   {106, "DISK"},         {107, "ETC"},    {201, "-"}};
  for (const auto& k : kinds) EXPECT_EQ(dvrlog::TypeName(k.code), k.name);
  EXPECT_EQ(dvrlog::TypeCodeOf("relay"), 102);
  EXPECT_EQ(dvrlog::TypeCodeOf("Sensor"), 102);
  // No kind has 201, so it has no title, yet digits are accepted as a code without a look at the
  // kinds.
  EXPECT_EQ(dvrlog::TypeCodeOf("201"), 201);
  EXPECT_EQ(dvrlog::TypeCodeOf("10x"), std::nullopt);
  EXPECT_EQ(dvrlog::TypeCodeOf(""), std::nullopt);
}

TEST(DvrlogEscapeTest, ControlCharactersAreVisible) {
  EXPECT_EQ(dvrlog::EscapeText("a\\b\nc\x01"), "a\\\\b\\nc\\x01");
}

}  // namespace
