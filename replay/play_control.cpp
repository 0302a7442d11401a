/*
 * Runs one worker thread at a time, which either steps the engine or carries out a given walk. A
 * start joins the previous thread, clears the stop flag, sets the state and launches the new one.
 * The stepping loop ends when the engine reports an end or the flag is set; both ways lead to the
 * stopped state and the ended hook.
 */
#include "replay/play_control.h"

#include <chrono>

#include "replay/cpu_load.h"
#include "replay/play_speed.h"

namespace replay {

namespace {

constexpr auto kProbeInterval = std::chrono::milliseconds(500);
constexpr double kBusyLoad = 95.0;

}  // namespace

CPlayControl::CPlayControl(EnginePort& engine, Hooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}

CPlayControl::~CPlayControl() { StopAndJoin(); }

void CPlayControl::RequestStop() {
  {
    // Set under the mutex so that a sleeper cannot miss the wake-up between testing the flag and
    // beginning to wait.
    std::lock_guard lock(wakeMutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

void CPlayControl::StopAndJoin() {
  RequestStop();
  // Must not be reached from the play thread, and so not from the ended hook: a thread cannot join
  // itself.
  if (thread_.joinable()) thread_.join();
  state_ = kStopped;
}

void CPlayControl::Start(PlayState state) {
  StopAndJoin();
  // Cleared only after the join; any earlier, the old thread could miss its stop and keep the join
  // waiting.
  stop_ = false;
  state_ = state;
  thread_ = std::thread([this, state] { Run(state); });
}

void CPlayControl::StartWalk(std::function<void(const std::atomic<bool>& stop)> walk) {
  StopAndJoin();
  stop_ = false;
  state_ = kPlayForward;
  thread_ = std::thread([this, walk = std::move(walk)] {
    walk(stop_);
    Finish();
  });
}

bool CPlayControl::SleepUnlessStopped(int ms) {
  if (ms <= 0) return !stop_;
  std::unique_lock lock(wakeMutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
  return !stop_;
}

void CPlayControl::Run(PlayState state) {
  CCpuLoad probe;
  auto load = [&] { return hooks_.cpuLoad ? hooks_.cpuLoad() : probe.GetCpuLoad(); };
  const bool backward = state == kPlayBackward || state == kFastBackward;
  if (hooks_.direction) hooks_.direction(backward);
  auto lastProbe = std::chrono::steady_clock::now();
  double lastLoad = 0.0;
  while (!stop_) {
    int step = 1;
    if (state == kFastForward || state == kFastBackward) step = hooks_.speedStep ? hooks_.speedStep() : 1;
    const bool ended = backward ? engine_.StepBackward(step) : engine_.StepForward(step);
    if (ended) break;
    if (step < 1) SleepUnlessStopped(SleepAfterStep(step));
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProbe > kProbeInterval) {
      // The reading is kept until the next probe, so one high value slows all steps in between.
      lastLoad = load();
      lastProbe = now;
    }
    if (lastLoad > kBusyLoad) SleepUnlessStopped(1);
  }
  Finish();
}

void CPlayControl::Finish() {
  state_ = kStopped;
  if (hooks_.ended) hooks_.ended();
}

}  // namespace replay
