#include "common/process_affinity.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace dvr {

bool SetWindowProcessAffinity(pid_t process, std::uint64_t mask) {
  if (process == 0) process = getpid();
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu) {
    if ((mask >> cpu) & 1u) CPU_SET(cpu, &set);
  }
  // sched_setaffinity acts on one thread; a process is the set of its tasks.
  const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
  std::error_code error;
  std::filesystem::directory_iterator it(tasks, error);
  if (error) return false;
  bool any = false;
  for (const auto& task : it) {
    const pid_t thread = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
    if (thread <= 0) continue;
    // A thread that ended since the listing is no failure.
    if (sched_setaffinity(thread, sizeof set, &set) != 0 && errno != ESRCH) return false;
    any = true;
  }
  return any;
}

}  // namespace dvr
