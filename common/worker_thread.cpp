/*
 * Runs a function on its own thread and lets others wait for its end with a time limit, which
 * std::thread alone cannot do. The body's end is recorded as a flag in a state shared by the
 * object and the thread, and a condition variable wakes the waiters. The pumping wait is built
 * from short timed waits on that flag with calls of the pump in between.
 */
#include "common/worker_thread.h"

#include <algorithm>

#include "common/crash_handler.h"

namespace dvr {

namespace {

// How long one wait lasts between two calls of the pump.
constexpr std::chrono::milliseconds kPumpInterval{5};

}  // namespace

WorkerThread::WorkerThread(std::function<void()> body) : state_(std::make_shared<State>()) {
  // The thread holds its own reference to the state and does not capture this, so the WorkerThread
  // can be moved while the body runs.
  thread_ = std::thread([state = state_, body = std::move(body)] {
    CCrashHandler::PrepareThread();
    body();
    {
      std::lock_guard guard(state->lock);
      state->done = true;
    }
    state->ended.notify_all();
  });
}

WorkerThread::~WorkerThread() { Join(); }

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    Join();
    state_ = std::move(other.state_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

bool WorkerThread::Ended() const { return WaitForEnd(std::chrono::milliseconds(0)); }

bool WorkerThread::WaitForEnd(std::chrono::milliseconds limit) const {
  if (!state_) return true;
  std::unique_lock guard(state_->lock);
  return state_->ended.wait_for(guard, limit, [this] { return state_->done; });
}

void WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

bool WaitForThreadPumping(const WorkerThread* thread, int limitMs,
                          const std::function<void()>& pump) {
  if (thread == nullptr) return true;
  const std::chrono::milliseconds limit(limitMs > 0 ? limitMs : 0);
  if (!pump) return thread->WaitForEnd(limit);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!thread->Ended()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    pump();
    // Rounding up keeps a rest of 0.4 ms from becoming a wait of 0 ms. With 3 ms left the wait is
    // 3 ms, with 80 ms left it is the 5 ms interval.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (thread->WaitForEnd(std::min(left, kPumpInterval))) return true;
  }
  return true;
}

}  // namespace dvr
