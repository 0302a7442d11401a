/*
 * Forks and executes a program with both its output streams on one pipe, reads the pipe to its
 * end, then reaps the child along with its resource usage.
 */
#include "bench/support/measured_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/timing.h"

namespace bench {

ProcessCost RunMeasured(const std::vector<std::string>& argv) {
  ProcessCost cost;
  int out[2];
  if (argv.empty() || pipe(out) != 0) return cost;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit keeps the child from running the parent's exit
    // handlers or flushing its copied stdio buffers.
    _exit(127);
  }
  // While the parent held its write end, the read loop would never see end of file.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return cost;
  }
  char buffer[4096];
  // Reading comes before the wait: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) cost.output.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) cost.status = WEXITSTATUS(status);
  cost.wallSeconds = Seconds(Clock::now() - start);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return cost;
}

}  // namespace bench
