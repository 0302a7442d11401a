/*
 * Runs a program by fork and execve and follows it by its process id until it has been reaped. The
 * constructor prepares arguments and environment before the fork, and sets pid_ once a pipe shows
 * that the exec worked. Signal, Wait and the destructor act while pid_ is set and exit_ is empty,
 * so a reaped id is not used again. RunProgram wraps one such child around a temporary file that
 * takes both outputs.
 */
#include "tools/dvrrecord/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace recording_run {
namespace {

// The inherited environment with `extra` entries put in place of those of
// the same name.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // Names are compared whole: PATH=/a is replaced by PATH=/b but not by PATHS=/b. An entry
    // without '=' counts as all name.
    for (const std::string& x : extra) replaced |= name(x) == name(entry);
    if (!replaced) entries.push_back(entry);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

// The pointers reach into `strings`, which must outlive them and stay unchanged; execve needs the
// null at the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> raw;
  for (std::string& s : strings) raw.push_back(s.data());
  raw.push_back(nullptr);
  return raw;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::filesystem::path& errorFile, std::vector<std::string> args,
                           std::vector<std::string> environment, bool outputToErrorFile)
    : errorFile_(errorFile) {
  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = Environment(environment);
  // Built before the fork, since allocating in the child could hang on a heap lock another thread
  // held.
  std::vector<char*> rawArgs = Pointers(argv), rawEnv = Pointers(env);
  // The child tells a failed exec through the pipe; a pipe closed by the
  // exec says it started.
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0) return;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls safe after fork in a process with threads. The child ends
    // with its parent: a test that is killed leaves no recorder running
    // into the folders later tests use.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect would cause no signal, so the child checks for
    // that itself.
    if (::getppid() != parent) ::_exit(127);
    const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int input = ::open("/dev/null", O_RDONLY);
    if (error < 0 || input < 0 || ::dup2(error, STDERR_FILENO) < 0 ||
        (outputToErrorFile && ::dup2(error, STDOUT_FILENO) < 0) ||
        ::dup2(input, STDIN_FILENO) < 0) {
      const int failure = errno;
      (void)!::write(started[1], &failure, sizeof failure);
      ::_exit(127);
    }
    ::execve(program.c_str(), rawArgs.data(), rawEnv.data());
    const int failure = errno;
    (void)!::write(started[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(started[1]);
  if (pid > 0) {
    int failure = 0;
    ssize_t got;
    // The write end is closed above first, or this read would never see the end of the pipe.
    while ((got = ::read(started[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (got == 0) {
      pid_ = pid;
    } else {
      ::waitpid(pid, nullptr, 0);
    }
  }
  ::close(started[0]);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !exit_) {
    ::kill(pid_, SIGKILL);
    // Reaps the killed child, so that it does not stay a zombie.
    Wait(5000);
  }
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0 && !exit_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (pid_ > 0 && !exit_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Exit 3 gives 3; an end by SIGKILL (9) gives 137.
      exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // Tested after the poll, so Wait(0) still looks once, without sleeping.
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exit_;
}

std::string ChildProcess::Errors() const {
  std::ifstream in(errorFile_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramOutput RunProgram(const std::filesystem::path& program, std::vector<std::string> args,
                         std::vector<std::string> environment, int limitMs) {
  std::string pattern = (std::filesystem::temp_directory_path() / "program-output.XXXXXX").string();
  // mkstemp writes the real name into `pattern`, which the child then opens by path.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {std::nullopt, "cannot make a temporary file"};
  ::close(fd);
  ProgramOutput result;
  {
    // The inner block ends a child that overran its time before the file is removed.
    ChildProcess child(program, pattern, std::move(args), std::move(environment), true);
    if (child.started()) result.status = child.Wait(limitMs);
    result.output = child.Errors();
  }
  std::error_code ec;
  std::filesystem::remove(pattern, ec);
  return result;
}

}  // namespace recording_run
