#include "recorder/program_check.h"

#include <unistd.h>

#include <string>
#include <system_error>

namespace recorder {

namespace fs = std::filesystem;

namespace {

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return ec ? fs::path() : canonical;
}

}  // namespace

fs::path ProcessExecutable(pid_t pid) {
  if (pid <= 0) return {};
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  // A program file replaced or removed since it started reads "... (deleted)".
  if (ec || !fs::exists(exe, ec)) return {};
  return exe;
}

bool RunsFromFolder(pid_t pid, const fs::path& executable, const fs::path& folder) {
  if (pid > 0 && pid == ::getpid()) return true;
  const fs::path canonicalFolder = Canonical(folder);
  return !executable.empty() && !canonicalFolder.empty() &&
         executable.parent_path() == canonicalFolder;
}

bool RunsProgram(pid_t pid, const fs::path& program) {
  const fs::path exe = ProcessExecutable(pid);
  const fs::path canonicalProgram = Canonical(program);
  return !exe.empty() && !canonicalProgram.empty() && exe == canonicalProgram;
}

}  // namespace recorder
