#include "bench/recording/peer_recorder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace bench {

namespace {

double ChildrenCpu() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(r.ru_utime) + seconds(r.ru_stime);
}

// Starts one recorder writing into `folder`; its process id, or -1.
pid_t StartPeer(const std::filesystem::path& stream, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(folder.c_str()) != 0) _exit(127);
  // Quiet and away from the terminal; otherwise the command as a user types it.
  execlp("ffmpeg", "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-f", "m4v",
         "-i", stream.c_str(), "-c", "copy", "-f", "segment", "-segment_time", "60", "out%03d.mkv",
         static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

double RunPeerRecorders(const std::vector<std::filesystem::path>& streams,
                        const std::filesystem::path& folder) {
  const double before = ChildrenCpu();
  std::vector<pid_t> running;
  bool failed = false;
  for (size_t i = 0; i < streams.size(); ++i) {
    const pid_t pid = StartPeer(streams[i], folder / ("peer" + std::to_string(i + 1)));
    if (pid < 0) failed = true;
    else running.push_back(pid);
  }
  for (pid_t pid : running) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failed = true;
  }
  if (failed) std::fprintf(stderr, "bench_recording: an ffmpeg recorder failed\n");
  return failed ? -1 : ChildrenCpu() - before;
}

}  // namespace bench
