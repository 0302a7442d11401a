#pragma once
// Which program a process runs, from /proc/<pid>/exe: for the messages
// only the suite's own programs may send, and for ending a program by force
// only when its window's owner really is that program.

#include <sys/types.h>

#include <filesystem>

namespace recorder {

// True for this process and for an executable (as a message carries it)
// that lies in folder.
bool RunsFromFolder(pid_t pid, const std::filesystem::path& executable,
                    const std::filesystem::path& folder);
// True when the process runs exactly this executable.
bool RunsProgram(pid_t pid, const std::filesystem::path& program);

}  // namespace recorder
