/*
 * Starts programs with posix_spawn, finds them by walking /proc, and waits for and ends them by
 * pid. A command line is split into arguments, the first is resolved to an absolute executable
 * path, and the child gets the list unchanged. Name searches reduce both sides to lower-case keys
 * before comparing. Ending a process relies on the wait, which uses waitpid for children and /proc
 * for other processes. No state is kept between calls, so a child that has ended stays a zombie
 * until a wait on its pid reaps it.
 */
#include "platform/win/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/win/paths.h"

extern char** environ;

namespace win {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kForcedEndWaitMs = 5000;
constexpr size_t kKernelNameLength = 15;  // /proc/<pid>/comm keeps this many bytes

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool EndsWithExe(std::string_view name) {
  return name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".exe";
}

// "C:\dir\Collector.EXE" -> "collector".
std::string ProgramKey(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (EndsWithExe(name)) name.remove_suffix(4);
  return Lower(name);
}

bool IsExecutableFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

bool IsWindowsStyle(std::string_view name) {
  return name.find('\\') != std::string_view::npos || (name.size() >= 2 && name[1] == ':');
}

// Tries the name as given through the whole of PATH before the form without ".exe". A name with a
// slash skips PATH.
std::optional<fs::path> FindExecutable(const std::string& given) {
  const std::string name = IsWindowsStyle(given) ? ToNativePath(given).string() : given;
  std::vector<std::string> names{name};
  if (EndsWithExe(name)) names.push_back(name.substr(0, name.size() - 4));
  for (const auto& candidate : names) {
    if (candidate.find('/') != std::string::npos) {
      // The result is absolute because the child may change directory before it executes the file;
      // a relative path would then point elsewhere.
      if (IsExecutableFile(candidate)) return fs::absolute(candidate);
      continue;
    }
    const char* pathVar = std::getenv("PATH");
    std::string_view dirs = pathVar ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
      const size_t colon = std::min(dirs.find(':'), dirs.size());
      // An empty PATH entry, as in "/bin::/usr/bin", means the current directory.
      const fs::path dir = colon == 0 ? fs::path(".") : fs::path(dirs.substr(0, colon));
      if (IsExecutableFile(dir / candidate)) return fs::absolute(dir / candidate);
      if (colon == dirs.size()) break;
      dirs.remove_prefix(colon + 1);
    }
  }
  return std::nullopt;
}

// The kernel's name and state of a process from /proc/<pid>/stat
// ("pid (name) S ..."; the name may itself hold blanks and parentheses).
// Read with one read(): a walk of /proc does this for every process.
struct ProcStat {
  std::string name;
  char state = '?';
};

std::optional<ProcStat> ReadProcStat(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[512];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  const std::string_view text(buffer, static_cast<size_t>(n));
  const size_t open = text.find('(');
  // Only numbers follow the name and state, so the last ')' closes the name: "7 (a) b) S 1" gives
  // the name "a) b" and the state 'S'.
  const size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
      close + 2 >= text.size()) {
    return std::nullopt;
  }
  return ProcStat{std::string(text.substr(open + 1, close - open - 1)), text[close + 2]};
}

// Drops the kernel's mark so that a program whose file was replaced while it runs is still found
// by name.
std::string ExecutableName(pid_t pid) {
  std::string target = ProcessExecutable(pid).string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
  return target;
}

// Whether a process's names match a program key; the executable's link is
// read only when the kernel's name does not already decide it.
class ProcessNames {
 public:
  ProcessNames(pid_t pid, const ProcStat& stat)
      : pid_(pid), kernelName_(stat.name), kernelKey_(ProgramKey(stat.name)) {}

  // For the key "collector_service" the kernel holds "collector_servi", which matches as a 15-byte
  // prefix. That test uses the raw name, since ProgramKey might have shortened it by cutting
  // ".exe".
  bool Match(const std::string& key) {
    if (kernelKey_ == key) return true;
    // The kernel keeps only the first 15 bytes of a longer name.
    if (kernelName_.size() == kKernelNameLength && key.size() > kKernelNameLength &&
        key.compare(0, kKernelNameLength, Lower(kernelName_)) == 0) {
      return true;
    }
    // Read at most once per process; an empty key records an unreadable link, so later names do
    // not try it again.
    if (!exeKey_) {
      const std::string exe = ExecutableName(pid_);
      exeKey_ = exe.empty() ? std::string() : ProgramKey(exe);
    }
    return !exeKey_->empty() && *exeKey_ == key;
  }

 private:
  pid_t pid_;
  std::string kernelName_;
  std::string kernelKey_;
  std::optional<std::string> exeKey_;
};

// A child killed by SIGKILL (9) gives 137.
int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

// Blocks until the process may have changed state or timeoutMs passes.
void WaitForChange(pid_t pid, uint32_t timeoutMs) {
  // A pidfd becomes readable when its process ends, even for a process that is not our child,
  // which waitpid cannot wait for.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    Sleep(std::min<uint32_t>(timeoutMs, 10));
    return;
  }
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, timeoutMs > INT_MAX ? -1 : static_cast<int>(timeoutMs));
  ::close(fd);
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    // Quotes may open and close within one argument, so a"b c"d is ab cd. An unclosed quote runs
    // to the end of the line, and "" alone gives an empty argument.
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      const char c = line[i];
      if (c == '\\') {
        size_t count = 0;
        while (i < line.size() && line[i] == '\\') ++count, ++i;
        // Three backslashes and a quote give one backslash and a literal quote. After two, the
        // quote is left in place and the next turn takes it as a delimiter.
        if (i < line.size() && line[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2) arg += '"', ++i;
        } else {
          arg.append(count, '\\');
        }
      } else if (c == '"') {
        // The quoted state stays on: "a""b c" is the single argument a"b c.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
}

std::optional<pid_t> StartProcess(const std::vector<std::string>& args,
                                  const fs::path& workingDirectory) {
  if (args.empty()) return std::nullopt;
  const auto program = FindExecutable(args[0]);
  if (!program) return std::nullopt;

  // These pointers borrow the strings in args, which outlive the spawn. argv[0] stays as the
  // caller wrote it; the resolved path is passed separately.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  }
  // The child starts with no blocked and no ignored signals, whatever ours are.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program->c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  return pid;
}

std::optional<pid_t> StartProcess(std::string_view commandLine, const fs::path& workingDirectory) {
  return StartProcess(SplitCommandLine(commandLine), workingDirectory);
}

// Each process is tested against all keys, so one pid may appear under several names. A name whose
// key is empty finds nothing, and the calling process itself is not left out.
std::vector<std::vector<pid_t>> FindEachProcess(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  for (const std::string& name : names) keys.push_back(ProgramKey(name));
  std::vector<std::vector<pid_t>> found(names.size());
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const auto stat = ReadProcStat(static_cast<pid_t>(pid));
    if (!stat || stat->state == 'Z' || stat->state == 'X') continue;
    ProcessNames process(static_cast<pid_t>(pid), *stat);
    for (size_t i = 0; i < keys.size(); ++i)
      if (!keys[i].empty() && process.Match(keys[i])) found[i].push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  for (std::vector<pid_t>& pids : found) std::sort(pids.begin(), pids.end());
  return found;
}

std::vector<pid_t> FindProcesses(std::string_view name) {
  return FindEachProcess({std::string(name)}).front();
}

fs::path ProcessExecutable(pid_t pid) {
  if (pid <= 0) return {};
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/exe", static_cast<int>(pid));
  char target[PATH_MAX];
  const ssize_t n = ::readlink(path, target, sizeof target);
  // readlink cuts a long target silently, so a full buffer counts as unreadable.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return {};
  return fs::path(std::string(target, static_cast<size_t>(n)));
}

bool IsProcessAlive(pid_t pid) {
  // kill would take 0 or a negative pid as a process group or, for -1, as every process it may
  // signal.
  if (pid <= 0) return false;
  // EPERM still proves that the process exists. A zombie accepts signal 0 too, hence the look at
  // its state below.
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  const auto stat = ReadProcStat(pid);
  return stat && stat->state != 'Z' && stat->state != 'X';
}

std::optional<int> WaitForProcess(pid_t pid, uint32_t timeoutMs) {
  if (pid <= 0) return std::nullopt;
  const uint32_t start = GetTickCount();
  while (true) {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return ExitCode(status);
    // ECHILD means the process is not our child or was reaped already; its exit code cannot be
    // learned, so 0 stands for its end.
    if (reaped < 0 && errno == ECHILD && !IsProcessAlive(pid)) return 0;
    const uint32_t waited = TickDiff(GetTickCount(), start);
    if (timeoutMs != INFINITE && waited >= timeoutMs) return std::nullopt;
    // Only the rest is waited: 100 ms with 40 gone gives 60. An early wake-up just goes round the
    // loop again.
    WaitForChange(pid, timeoutMs == INFINITE ? INFINITE : timeoutMs - waited);
  }
}

bool EndProcess(pid_t pid, uint32_t politeMs) {
  if (pid <= 0) return false;
  if (politeMs > 0) {
    // ESRCH means the process is already gone, so it is no failure; the wait below settles the
    // result.
    if (::kill(pid, SIGTERM) != 0 && errno != ESRCH) return false;
    if (WaitForProcess(pid, politeMs)) return true;
  }
  if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) return false;
  return WaitForProcess(pid, kForcedEndWaitMs).has_value();
}

bool SetProcessAffinity(pid_t pid, uint32_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Mask 5 picks CPUs 0 and 2. The set replaces the old one, so CPUs from 32 up are dropped
  // whatever the mask.
  for (int cpu = 0; cpu < 32; ++cpu) {
    if (mask & (1u << cpu)) CPU_SET(cpu, &set);
  }
  return ::sched_setaffinity(pid, sizeof set, &set) == 0;
}

std::optional<uint32_t> GetProcessAffinity(pid_t pid) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(pid, sizeof set, &set) != 0) return std::nullopt;
  uint32_t mask = 0;
  for (int cpu = 0; cpu < 32; ++cpu) {
    if (CPU_ISSET(cpu, &set)) mask |= 1u << cpu;
  }
  return mask;
}

}  // namespace win
