/*
 * Starts, tracks and ends one keyboard child process. Each call first checks the remembered child
 * under g_lock, then either ends it or, if none runs, searches PATH and spawns a new one. The
 * process id stays in g_keyboard between calls, so a keyboard closed by the user is noticed only
 * at the next call.
 */
#include "common/onscreen_keyboard.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace dvr {

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 200;
constexpr std::chrono::milliseconds kCloseGrace{1000};

std::mutex g_lock;
pid_t g_keyboard = 0;  // the keyboard this process started; 0 when none

std::filesystem::path FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    // Without a further colon, find gives npos and substr takes all that is left: the last folder.
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / program;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

bool StillRunning(pid_t child) {
  if (child <= 0) return false;
  int status = 0;
  // 0 means the child still runs. Its own id means it has ended and is now reaped, and -1 that
  // there is no such child, so both count as not running.
  return waitpid(child, &status, WNOHANG) == 0;
}

// Can hold the caller, and g_lock, for about a second. The blocking wait after SIGKILL reaps the
// child, so no zombie stays.
void EndKeyboard(pid_t child) {
  kill(child, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kCloseGrace;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

pid_t StartKeyboard(int x, int y) {
  std::vector<std::string> args;
  std::filesystem::path program = FindOnPath("onboard");
  if (!program.empty()) {
    args = {"onboard",
            "-x",
            std::to_string(x),
            "-y",
            std::to_string(y),
            "-s",
            std::to_string(kWidth) + "x" + std::to_string(kHeight)};
  } else {
    program = FindOnPath("florence");
    if (program.empty()) return 0;
    args = {"florence"};
  }
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until posix_spawn returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return child;
}

}  // namespace

bool ShowOnScreenKeyboard(int x, int y, bool close) {
  std::lock_guard guard(g_lock);
  const bool running = StillRunning(g_keyboard);
  if (!running) g_keyboard = 0;
  if (close) {
    if (running) EndKeyboard(g_keyboard);
    g_keyboard = 0;
    return true;
  }
  if (running) return true;
  g_keyboard = StartKeyboard(x, y);
  return g_keyboard != 0;
}

}  // namespace dvr
