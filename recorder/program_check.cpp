#include "recorder/program_check.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/win/process.h"

namespace recorder {

namespace fs = std::filesystem;

namespace {

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return ec ? fs::path() : canonical;
}

// The program file the process runs, when it is still there: a file
// replaced or removed since the process started reads "... (deleted)".
fs::path ExistingExecutable(pid_t pid) {
  const fs::path exe = win::ProcessExecutable(pid);
  std::error_code ec;
  return !exe.empty() && fs::exists(exe, ec) ? exe : fs::path();
}

}  // namespace

bool RunsFromFolder(pid_t pid, const fs::path& executable, const fs::path& folder) {
  if (pid > 0 && pid == ::getpid()) return true;
  const fs::path canonicalFolder = Canonical(folder);
  return !executable.empty() && !canonicalFolder.empty() &&
         executable.parent_path() == canonicalFolder;
}

bool RunsProgram(pid_t pid, const fs::path& program) {
  const fs::path exe = ExistingExecutable(pid);
  const fs::path canonicalProgram = Canonical(program);
  return !exe.empty() && !canonicalProgram.empty() && exe == canonicalProgram;
}

}  // namespace recorder
