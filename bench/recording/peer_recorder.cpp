#include "bench/recording/peer_recorder.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace bench {

namespace {

// ffmpeg -re reads the first half second of its input at once.
constexpr auto kFirstBurst = std::chrono::milliseconds(500);

// The first start on a fresh machine reads ffmpeg's libraries from its disk
// for the first time, for 32 processes at once: over a minute on one here.
constexpr auto kStartLimit = std::chrono::seconds(180);

double ChildrenCpu() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(r.ru_utime) + seconds(r.ru_stime);
}

// Starts one recorder writing into `folder`; its process id, or -1. Spawned,
// not forked: a fork copies the bench's page tables, which the peer's own
// start does not pay.
pid_t StartPeer(const std::filesystem::path& stream, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  // Quiet and away from the terminal; otherwise the command as a user types it.
  const std::string input = stream.string();
  const char* const argv[] = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re",
                              "-f", "m4v", "-i", input.c_str(), "-c", "copy", "-f", "segment",
                              "-segment_time", "60", "out%03d.mkv", nullptr};
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, "ffmpeg", &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// Waits until every process has opened its output: its start-up is over.
bool WaitForOutputs(const std::vector<std::filesystem::path>& outputs,
                    std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (const auto& output : outputs) {
    std::error_code ec;
    while (!std::filesystem::exists(output, ec)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return true;
}

// The CPU seconds of the processes so far, from each one's own clock.
double ClocksSum(const std::vector<clockid_t>& clocks) {
  double sum = 0;
  for (clockid_t clock : clocks) {
    timespec t{};
    if (clock_gettime(clock, &t) == 0) sum += double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
  return sum;
}

// Whether one of the processes has ended (it is left to be waited for).
bool AnyEnded(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      return true;
  }
  return false;
}

}  // namespace

bool RunPeerRecorders(const std::vector<std::filesystem::path>& streams,
                      const std::filesystem::path& folder, double windowSeconds,
                      PeerCost& cost) {
  const double before = ChildrenCpu();
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> running;
  std::vector<std::filesystem::path> outputs;
  bool failed = false;
  for (size_t i = 0; i < streams.size(); ++i) {
    const auto own = folder / ("peer" + std::to_string(i + 1));
    const pid_t pid = StartPeer(streams[i], own);
    if (pid < 0) {
      failed = true;
      continue;
    }
    running.push_back(pid);
    outputs.push_back(own / "out000.mkv");
  }
  std::vector<clockid_t> clocks(running.size());
  for (size_t i = 0; i < running.size(); ++i)
    if (clock_getcpuclockid(running[i], &clocks[i]) != 0) failed = true;
  if (!failed && !WaitForOutputs(outputs, kStartLimit)) {
    std::fprintf(stderr, "bench_recording: the ffmpeg recorders did not all start within %lld s\n",
                 static_cast<long long>(kStartLimit.count()));
    failed = true;
  }
  if (!failed) {
    std::this_thread::sleep_for(kFirstBurst);
    const auto windowStart = std::chrono::steady_clock::now();
    const double opened = ClocksSum(clocks);
    std::this_thread::sleep_until(windowStart + std::chrono::duration<double>(windowSeconds));
    cost.steadyCpu = ClocksSum(clocks) - opened;
    cost.steadySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - windowStart).count();
    if (AnyEnded(running)) {
      std::fprintf(stderr, "bench_recording: an ffmpeg recorder ended before the window closed\n");
      failed = true;
    }
  }
  for (pid_t pid : running) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failed = true;
  }
  cost.wholeSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.wholeCpu = ChildrenCpu() - before;
  if (failed) std::fprintf(stderr, "bench_recording: an ffmpeg recorder failed\n");
  return !failed;
}

}  // namespace bench
