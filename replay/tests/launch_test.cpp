// The tools' start and the debug log: an argument with blanks and slashes
// reaches the program whole; the log keeps its line form and its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win/tests/temp_root.h"
#include "replay/launch.h"

namespace replay {
namespace {

// Binary mode keeps the log's \r\n as written. A file that cannot be opened reads as an empty
// string, so the caller's comparison fails.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Launch, ArgumentsStayWhole) {
  TempRoot root;
  const std::filesystem::path out = root.path() / "args.txt";
  // The shell takes the first argument after the script as $0, here the output path, and the rest
  // as "$@". printf ends each argument with a bar, so a split one would show extra bars. The
  // rename makes the file appear only once complete, which the wait of up to 2 seconds below
  // relies on.
  ASSERT_TRUE(LaunchProcess("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0\"",
                                        out.string(), "/srv/dvr backup/a b", "x;rm -rf y"}));
  for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Read(out), "/srv/dvr backup/a b|x;rm -rf y|");
  EXPECT_FALSE(LaunchProcess((root.path() / "no-such-program").string(), {}));
}

TEST(Launch, DebugLogLinesAndBound) {
  TempRoot root;
  const std::filesystem::path log = root.path() / "SearchDebug.txt";
  WriteDebugLog("export started", log);
  WriteDebugLog("", log);
  const std::string text = Read(log);
  // Each line is 22 characters of prefix, the message and \r\n: 22 + 14 + 2 and 22 + 0 + 2, 62 in
  // all.
  ASSERT_EQ(text.size(), 2 * 22 + 14 + 2 * 2) << text;
  EXPECT_EQ(text.substr(8, 1), " ");
  EXPECT_EQ(text.substr(19, 16), " []export starte");
  EXPECT_TRUE(text.ends_with(" []\r\n"));
  const std::string long_line(1000, 'x');
  for (int i = 0; i < 1200; ++i) WriteDebugLog(long_line, log);
  EXPECT_LE(std::filesystem::file_size(log), kMaxDebugLogBytes);
  std::filesystem::path older = log;
  older += ".1";
  EXPECT_LE(std::filesystem::file_size(older), kMaxDebugLogBytes);
  // Each long line takes 1,024 bytes, so a file set aside only when the next line no longer fits
  // ends less than 1,100 below the bound.
  EXPECT_GT(std::filesystem::file_size(older), kMaxDebugLogBytes - 1100);
}

}  // namespace
}  // namespace replay
