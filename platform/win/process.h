#pragma once
// Processes: start a program from a command line (no shell involved), find
// running programs by name, wait for them, end them, bind them to processors.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/systime.h"

namespace win {

// Splits a command line the way Windows programs split theirs: blanks
// separate arguments; "..." groups blanks into one argument; inside or
// outside quotes, 2n backslashes before a quote give n backslashes and the
// quote delimits, 2n+1 give n backslashes and a literal quote; "" inside
// quotes is a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts the program named by args[0] with these arguments, without a shell.
// A Windows-style name (a backslash or a drive letter) becomes a native path
// (win::ToNativePath); another name without '/' is looked up in PATH; a name
// ending in ".exe" (any case) that does not exist is tried without it. The child starts in
// workingDirectory when one is given. Returns its pid, nullopt when it could
// not be started. The caller reaps it with WaitForProcess or EndProcess.
std::optional<pid_t> StartProcess(const std::vector<std::string>& args,
                                  const std::filesystem::path& workingDirectory = {});
std::optional<pid_t> StartProcess(std::string_view commandLine,
                                  const std::filesystem::path& workingDirectory = {});

// Pids of the running processes whose program name matches `name`: the base
// name of the executable or the kernel's process name, compared without
// regard to case, a directory and an ".exe" suffix ignored on both sides
// ("Collector.exe" finds Collector). Sorted by pid.
std::vector<pid_t> FindProcesses(std::string_view name);
// The same for several names with one walk of /proc: the pids of each name,
// in the order the names are given.
std::vector<std::vector<pid_t>> FindEachProcess(const std::vector<std::string>& names);

// The program file a process runs, as /proc/<pid>/exe names it (ending in
// " (deleted)" when the file was removed or replaced since it started);
// empty when it cannot be read.
std::filesystem::path ProcessExecutable(pid_t pid);

// True while the process exists and is not a zombie.
bool IsProcessAlive(pid_t pid);

// Waits up to timeoutMs for the process to end. The exit code (128 + the
// signal number when a signal ended it) for a child of ours, reaped; 0 for
// another process that ended; nullopt on time-out.
std::optional<int> WaitForProcess(pid_t pid, uint32_t timeoutMs = INFINITE);

// Ends the process: SIGTERM and up to politeMs for it to go (none when
// politeMs is 0), then SIGKILL. True when it is gone (a child is reaped).
bool EndProcess(pid_t pid, uint32_t politeMs);

// The processors a process may run on, as a 32-bit mask (bit n: CPU n); pid
// 0 is this process. False / nullopt when the pid is unknown or the mask
// names no usable processor.
bool SetProcessAffinity(pid_t pid, uint32_t mask);
std::optional<uint32_t> GetProcessAffinity(pid_t pid);

}  // namespace win
