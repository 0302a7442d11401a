/*
 * Runs one worker thread that waits once, reports that it has started, then compares which
 * programs run with what the previous scan saw and reports the differences. The mutex guards just
 * the stop flag, and the condition variable lets Stop cut a wait short. The last-seen states need
 * no lock, since after construction the worker alone touches them.
 */
#include "remotegate/sibling_watcher.h"

#include "platform/win/process.h"

namespace rgate {
namespace {

constexpr int kWatcherStarted = 2;

}  // namespace

CSiblingWatcher::CSiblingWatcher(Report report, Options options)
    : report_(std::move(report)),
      options_(std::move(options)),
      watched_{{"Replay", 6, 7}, {"Configurator", 4, 5}} {
  if (!options_.areRunning)
    options_.areRunning = [](const std::vector<std::string>& names) {
      std::vector<bool> running;
      for (const std::vector<pid_t>& pids : win::FindEachProcess(names))
        running.push_back(!pids.empty());
      return running;
    };
  for (const Watched& program : watched_) names_.push_back(program.name);
}

CSiblingWatcher::~CSiblingWatcher() { Stop(); }

void CSiblingWatcher::Start() {
  if (worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  worker_ = std::thread([this] { Work(); });
}

void CSiblingWatcher::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool CSiblingWatcher::Wait(std::chrono::milliseconds period) {
  std::unique_lock lock(mutex_);
  // The result is the predicate's, so a spurious wake-up does not end the wait, and a stop set
  // beforehand returns false at once.
  return !stopped_.wait_for(lock, period, [this] { return stop_; });
}

void CSiblingWatcher::Work() {
  if (!Wait(options_.firstWait)) return;
  report_(kWatcherStarted);
  do Scan();
  while (Wait(options_.period));
}

void CSiblingWatcher::Scan() {
  const std::vector<bool> running = options_.areRunning(names_);
  for (size_t i = 0; i < watched_.size() && i < running.size(); ++i) {
    Watched& program = watched_[i];
    const bool seen = running[i];
    // Programs start as unseen: one already running at the first scan is reported, an absent one
    // is not.
    if (seen == program.seen) continue;
    program.seen = seen;
    report_(seen ? program.seenCode : program.goneCode);
  }
}

}  // namespace rgate
