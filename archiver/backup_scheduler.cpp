/*
 * Runs load-and-check passes on a worker thread until told to stop. mutex_ guards stop_, and wake_
 * cuts the wait between passes short. The setters take no lock, so they belong before Start.
 */
#include "archiver/backup_scheduler.h"

namespace archiver {

CBackupScheduler::CBackupScheduler(Loader loader, Check check)
    : loader_(std::move(loader)), check_(std::move(check)), clock_([] { return std::time(nullptr); }) {}

void CBackupScheduler::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard guard(mutex_);
    stop_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

void CBackupScheduler::Stop() {
  {
    // Setting the flag under the lock keeps the wake-up from falling between the thread's test of
    // stop_ and its wait.
    std::lock_guard guard(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CBackupScheduler::Pass() {
  std::vector<tagBACKUP_SCHEDULE> schedule = loader_ ? loader_() : std::vector<tagBACKUP_SCHEDULE>{};
  if (check_) check_(std::move(schedule), clock_());
}

void CBackupScheduler::Run() {
  std::unique_lock lock(mutex_);
  // A timeout gives false, meaning a pass is due. The lock is dropped for the pass so that Stop
  // can set the flag meanwhile.
  while (!wake_.wait_for(lock, interval_, [this] { return stop_; })) {
    lock.unlock();
    Pass();
    lock.lock();
  }
}

}  // namespace archiver
