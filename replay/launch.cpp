/*
 * Starts other programs without waiting for them, and appends time-stamped lines to a log whose
 * size is bounded by moving the full file aside.
 */
#include "replay/launch.h"

#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/systime.h"

namespace replay {

bool LaunchProcess(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> line{program};
  line.insert(line.end(), args.begin(), args.end());
  const std::optional<pid_t> pid = win::StartProcess(line);
  if (!pid) return false;
  // An ended child stays a zombie until it is waited for, so a detached thread does that. It holds
  // the pid by copy, as this function may return long before.
  std::thread([child = *pid] { win::WaitForProcess(child); }).detach();
  return true;
}

std::filesystem::path DebugLogPath() { return win::ToNativePath("C:\\SearchDebug.txt"); }

void WriteDebugLog(std::string_view message, const std::filesystem::path& file) {
  const win::SYSTEMTIME now = win::GetLocalTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d %04d-%02d-%02d []", now.wHour, now.wMinute, now.wSecond,
                now.wYear, now.wMonth, now.wDay);
  const std::string line = std::string(stamp) + std::string(message) + "\r\n";
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  // A file that does not exist yet sets the error, so nothing is moved and the append below
  // creates it. A line that exactly reaches the limit still fits.
  if (!error && size + line.size() > kMaxDebugLogBytes) {
    std::filesystem::path older = file;
    older += ".1";
    std::filesystem::rename(file, older, error);
  }
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (out) out << line;
}

}  // namespace replay
