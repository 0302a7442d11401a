#pragma once
// The play thread: one at a time, kept by its handle. Starting a play, a
// single step, a seek or a jump first stops the running thread and joins
// it, so the engine never has two users.
//
// States: 0 stopped, 1 play forward, 2 play backward, 3 fast forward,
// 4 fast backward. Normal play steps one frame at a time (the frame
// callback paces it); fast play takes its step from the speed table before
// every step and sleeps after a negative one. While the machine is above
// 95 % busy (probed at most every 500 ms) each step is followed by 1 ms of
// sleep.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "replay/engine_port.h"

namespace replay {

enum PlayState : int { kStopped = 0, kPlayForward = 1, kPlayBackward = 2, kFastForward = 3, kFastBackward = 4 };

class CPlayControl {
 public:
  struct Hooks {
    std::function<int()> speedStep;             // the step of fast play, read before each step
    std::function<void(bool backward)> direction;  // the overview's direction (view mode 1)
    std::function<void()> ended;                // on the play thread, after the walk ended
    std::function<double()> cpuLoad;            // empty: the machine's (/proc/stat)
  };

  CPlayControl(EnginePort& engine, Hooks hooks);
  ~CPlayControl();
  CPlayControl(const CPlayControl&) = delete;
  CPlayControl& operator=(const CPlayControl&) = delete;

  // Stops and joins a running thread, then starts one in the state.
  void Start(PlayState state);
  // Runs `walk` as the play thread instead of the stepping loop (the sound
  // thread), in state 1.
  void StartWalk(std::function<void(const std::atomic<bool>& stop)> walk);
  // Asks the thread to end and waits for it. Safe to call when none runs.
  void StopAndJoin();
  // Asks it to end without waiting (a press while playing).
  void RequestStop();

  PlayState state() const { return state_.load(); }
  bool stopRequested() const { return stop_.load(); }
  // Sleeps up to `ms` on the play thread; returns early when stopped.
  bool SleepUnlessStopped(int ms);

 private:
  void Run(PlayState state);
  void Finish();

  EnginePort& engine_;
  Hooks hooks_;
  std::atomic<PlayState> state_{kStopped};
  std::atomic<bool> stop_{true};
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace replay
