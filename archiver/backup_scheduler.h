#pragma once
// CBackupScheduler: the thread that looks at the backup schedule twice a
// minute. Each pass reloads the schedule on this thread (the loader hands
// back a fresh copy) and gives that copy and the time to the check handler,
// which decides on its own thread whether an entry starts. The clock and
// the interval can be replaced (tests). Stop sets a flag, wakes the thread
// and joins it.

#include <condition_variable>
#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "archiver/backup_schedule.h"

namespace archiver {

class CBackupScheduler {
 public:
  using Loader = std::function<std::vector<tagBACKUP_SCHEDULE>()>;
  using Check = std::function<void(std::vector<tagBACKUP_SCHEDULE> schedule, std::time_t now)>;
  using Clock = std::function<std::time_t()>;

  CBackupScheduler(Loader loader, Check check);
  ~CBackupScheduler() { Stop(); }
  CBackupScheduler(const CBackupScheduler&) = delete;
  CBackupScheduler& operator=(const CBackupScheduler&) = delete;

  void SetClock(Clock clock) { clock_ = std::move(clock); }
  void SetInterval(std::chrono::milliseconds interval) { interval_ = interval; }

  // Starts the thread (its first pass after one interval); again, nothing.
  void Start();
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // One pass: load, then check.
  void Pass();

 private:
  void Run();

  Loader loader_;
  Check check_;
  Clock clock_;
  std::chrono::milliseconds interval_{30000};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace archiver
