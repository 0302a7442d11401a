#pragma once
// Starting the tools of the suite and the debug log of the clip export.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

// Starts the program with these arguments as its own process (no shell: an
// argument stays one argument whatever it holds); it is reaped when it
// ends. False when it cannot be started.
bool LaunchProcess(const std::string& program, const std::vector<std::string>& args);

// "C:\SearchDebug.txt" of the system folder.
std::filesystem::path DebugLogPath();
inline constexpr uintmax_t kMaxDebugLogBytes = 1u << 20;

// Appends "hh:mm:ss YYYY-MM-DD []message\r\n" (local time). The file is
// kept below kMaxDebugLogBytes: when a line would pass that, the file moves
// to "<file>.1" (replacing an older one) and a new file begins.
void WriteDebugLog(std::string_view message, const std::filesystem::path& file = DebugLogPath());

}  // namespace replay
