/*
 * Checks crash reports by really crashing. Each death test runs its fault in a child process and
 * expects that child to die by the given signal; the parent then reads the log the child left on
 * disk and checks its form. One test has no client and matches the child's standard error instead,
 * and the last one uses the log class without any crash.
 */
#include "common/crash_handler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "common/crash_log.h"

namespace dvr {

namespace fs = std::filesystem;

namespace {

// A crash client as the applications write it: one log entry per report.
class LogClient : public CCrashClient {
 public:
  explicit LogClient(const fs::path& file) : log_(file) {}
  void OnCrash(std::string_view text) override { log_.Append(text); }

 private:
  CCrashLog log_;
};

// Faults inside its own report, after writing it.
class FaultingClient : public LogClient {
 public:
  using LogClient::LogClient;
  void OnCrash(std::string_view text) override {
    LogClient::OnCrash(text);
    volatile int* volatile nowhere = nullptr;
    *nowhere = 2;
  }
};

void WriteToNull() {
  // Volatile keeps the compiler from dropping or rewriting a store that it could see is invalid.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

template <class Client = LogClient>
[[noreturn]] void CrashWithClient(const fs::path& log, void (*fault)()) {
  // Handler and client are static so that they last until the process ends, whichever thread
  // faults.
  static CCrashHandler handler;
  static Client client(log);
  SetCrashClient(&client);
  fault();
  // Reached only if the fault did not kill the process. The plain exit does not satisfy
  // KilledBySignal, so the test fails.
  std::_Exit(0);
}

void TwoThreadsWriteToNull() {
  std::atomic<int> ready{0};
  auto fault = [&ready] {
    // Each thread counts itself in and spins until both are there, so that the two faults fall as
    // close together as possible.
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    WriteToNull();
  };
  std::thread first(fault);
  std::thread second(fault);
  first.join();
  second.join();
}

void FreeBadPointer() {
  // An address that malloc never gave out; the allocator is expected to fault when it reads its
  // bookkeeping near it. Volatile hides the constant from the compiler.
  void* volatile bogus = reinterpret_cast<void*>(0x1010);
  std::free(bogus);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search moves on by one character, so overlapping hits count: "==" is found twice in "===".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class CrashHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("crash_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(dir_);
    log_ = dir_ / "c" / "err.log";  // the folder is created by the log
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Checks that the log holds exactly one entry in the crash-log form and
  // gives its text.
  std::string SingleEntry() {
    const std::string all = ReadFile(log_);
    const std::string rule = "\n" + std::string(60, '=') + "\n";
    EXPECT_EQ(CountOf(all, rule), 1u) << all;
    EXPECT_EQ(CountOf(all, "\n\n - Registers\n\n"), 1u) << all;
    EXPECT_TRUE(all.ends_with(rule)) << all;

    std::smatch stamp;
    // The stamp takes 23 characters: a newline, the opening bracket, 19 for date and time, the
    // closing bracket and a blank.
    const std::string head = all.substr(0, 23);
    EXPECT_TRUE(std::regex_match(
        head, stamp, std::regex(R"(\n\[(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\] )")))
        << head;
    // The whole match and six groups make 7; without a match there is nothing to convert.
    if (stamp.size() == 7) {
      std::tm local{};
      local.tm_year = std::stoi(stamp[1]) - 1900;
      local.tm_mon = std::stoi(stamp[2]) - 1;
      local.tm_mday = std::stoi(stamp[3]);
      local.tm_hour = std::stoi(stamp[4]);
      local.tm_min = std::stoi(stamp[5]);
      local.tm_sec = std::stoi(stamp[6]);
      // Lets mktime find out whether daylight saving applies; a fixed 0 would put summer stamps an
      // hour off.
      local.tm_isdst = -1;
      // Two minutes leave room for a slow run, yet a stamp written in UTC fails wherever local
      // time is hours away from it.
      EXPECT_LT(std::abs(std::difftime(std::time(nullptr), std::mktime(&local))), 120.0)
          << "the stamp is not the local time: " << head;
    }
    return all.size() > 23 ? all.substr(23) : std::string();
  }

  fs::path dir_;
  fs::path log_;
};

TEST_F(CrashHandlerTest, NullWriteLeavesOneEntryAndEndsWithTheSignal) {
  EXPECT_EXIT(CrashWithClient(log_, WriteToNull), ::testing::KilledBySignal(SIGSEGV), "");
  const std::string entry = SingleEntry();
  EXPECT_TRUE(entry.starts_with("SIGSEGV")) << entry;
  EXPECT_NE(entry.find(" at 0x0000000000000000, code 1 (SEGV_MAPERR)"), std::string::npos) << entry;
  EXPECT_NE(entry.find("RIP=0x"), std::string::npos) << entry;
  EXPECT_NE(entry.find(" - Call stack"), std::string::npos) << entry;
}

TEST_F(CrashHandlerTest, OtherFaultsAreReportedWithTheirSignal) {
  struct Case {
    void (*fault)();
    int signal;
    const char* reason;
  };
  const Case cases[] = {
      {FreeBadPointer, SIGSEGV, "SIGSEGV"},  // a fault inside the allocator
      {[] { std::abort(); }, SIGABRT, "SIGABRT (abort), code -6 (sent by process "},
  };
  for (const Case& c : cases) {
    // Each case starts without a log, because SingleEntry accepts exactly one entry.
    fs::remove_all(dir_);
    EXPECT_EXIT(CrashWithClient(log_, c.fault), ::testing::KilledBySignal(c.signal), "");
    EXPECT_TRUE(SingleEntry().starts_with(c.reason)) << ReadFile(log_);
  }
}

TEST_F(CrashHandlerTest, TwoThreadsFaultingTogetherReportOnce) {
  EXPECT_EXIT(CrashWithClient(log_, TwoThreadsWriteToNull), ::testing::KilledBySignal(SIGSEGV), "");
  // An entry from the second thread as well would make the count of closing rules 2 and fail here.
  EXPECT_TRUE(SingleEntry().starts_with("SIGSEGV"));
}

TEST_F(CrashHandlerTest, FaultInsideTheReportEndsTheProcess) {
  EXPECT_EXIT(CrashWithClient<FaultingClient>(log_, WriteToNull),
              ::testing::KilledBySignal(SIGSEGV), "");
  // The client writes before it faults, so the first entry must be complete and the second fault
  // must add none.
  SingleEntry();
}

TEST_F(CrashHandlerTest, WithoutClientTheTextGoesToStandardError) {
  auto crash = [] {
    // No client is set here, so the pattern is matched against what the child writes to standard
    // error.
    CCrashHandler handler;
    WriteToNull();
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "SIGSEGV[^\n]*\n\n - Registers\n\nRAX=");
}

TEST_F(CrashHandlerTest, UnwritableLogGivesFalse) {
  fs::create_directories(dir_);
  // A regular file stands where the log needs a folder, so the path cannot be created, whatever
  // the user's rights.
  const fs::path blocker = dir_ / "file";
  std::ofstream(blocker) << "x";
  CCrashLog log(blocker / "err.log");
  EXPECT_FALSE(log.Append("text"));
}

}  // namespace

}  // namespace dvr
