/*
 * Tests starting, placing and closing the keyboard with small scripts in place of real programs.
 * Each script appends a line with its process id and arguments to a file, and the tests read that
 * file to learn what was started and how.
 */
#include "common/onscreen_keyboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace dvr {

namespace fs = std::filesystem;

namespace {

// PATH points at a fresh folder for the test; a fake keyboard program there
// records its arguments and its process id, then runs until it is ended.
class OnScreenKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = (fs::temp_directory_path() / "osk-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable string.
    folder_ = ::mkdtemp(folder.data());
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", folder_.c_str(), 1);
  }
  void TearDown() override {
    // Closes what a test left open, also after a failed assertion, before its folder goes away.
    ShowOnScreenKeyboard(0, 0, true);
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(folder_);
  }

  void InstallFakeKeyboard(const std::string& name) {
    const fs::path program = folder_ / name;
    // $$ is the shell's own process id, which a test can probe later. Appending keeps the lines of
    // earlier starts.
    std::ofstream(program) << "#!/bin/sh\necho \"$$ $*\" >> '" << (folder_ / "calls").string()
                           << "'\nexec sleep 30\n";
    fs::permissions(program, fs::perms::owner_all);
  }

  // The lines the fake keyboard wrote, once `count` of them are there.
  std::string Calls(std::size_t count) {
    // The program starts in its own time, so the file is polled for up to 500 times 10 ms, about 5
    // seconds. Counting newlines waits for whole lines; a timeout gives an empty string, which
    // fails the caller's checks.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(folder_ / "calls");
      std::stringstream all;
      all << in.rdbuf();
      const std::string text = all.str();
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count) {
        return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  fs::path folder_;
  std::string oldPath_;
};

TEST_F(OnScreenKeyboardTest, NoKeyboardProgramGivesFalse) {
  EXPECT_FALSE(ShowOnScreenKeyboard(10, 20, false));
  EXPECT_TRUE(ShowOnScreenKeyboard(10, 20, true)) << "closing when none runs does nothing";
}

TEST_F(OnScreenKeyboardTest, StartsOncePlacedAndCloses) {
  InstallFakeKeyboard("onboard");
  ASSERT_TRUE(ShowOnScreenKeyboard(10, 20, false));
  const std::string first = Calls(1);
  const std::size_t blank = first.find(' ');
  ASSERT_NE(blank, std::string::npos) << first;
  // The text before the first blank is the process id; the rest, blank included, is the arguments.
  EXPECT_EQ(first.substr(blank), " -x 10 -y 20 -s 500x200\n");
  const pid_t keyboard = std::stoi(first.substr(0, blank));

  EXPECT_TRUE(ShowOnScreenKeyboard(30, 40, false)) << "it already runs";
  EXPECT_TRUE(ShowOnScreenKeyboard(0, 0, true));
  // Signal 0 only asks whether the process exists. One that has ended but was not waited for still
  // does, so closing must have collected it too.
  EXPECT_NE(::kill(keyboard, 0), 0) << "the keyboard has ended";

  ASSERT_TRUE(ShowOnScreenKeyboard(30, 40, false)) << "a closed keyboard starts again";
  // The first start's line is still in the file, so the second start is there once two lines are.
  EXPECT_TRUE(Calls(2).ends_with(" -x 30 -y 40 -s 500x200\n"));
}

TEST_F(OnScreenKeyboardTest, FallsBackToTheSecondProgram) {
  InstallFakeKeyboard("florence");
  ASSERT_TRUE(ShowOnScreenKeyboard(10, 20, false));
  // With no arguments, the script's echo leaves only the blank after the process id.
  EXPECT_TRUE(Calls(1).ends_with(" \n")) << "started without arguments";
}

}  // namespace

}  // namespace dvr
