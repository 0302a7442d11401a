#pragma once
// A worker thread that can be asked whether it has ended, and the bounded wait
// for it that keeps the calling (user-interface) thread responsive.
//
// Workers stop cooperatively: the owner clears the worker's run flag, waits a
// bounded time with WaitForThreadPumping and logs when the time ran out. There
// is no forced termination; the destructor joins.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace dvr {

class WorkerThread {
 public:
  // No thread: counts as ended.
  WorkerThread() = default;
  // Starts `body` on a new thread, which first gets its alternate signal
  // stack for the crash reporter.
  explicit WorkerThread(std::function<void()> body);
  // Joins the thread when it was started (blocks until the body returns).
  ~WorkerThread();

  WorkerThread(WorkerThread&&) noexcept = default;
  // Joins the thread held before taking the other one.
  WorkerThread& operator=(WorkerThread&& other) noexcept;

  // True when there is no thread or its body has returned.
  bool Ended() const;
  // Waits up to `limit` for the body to return; true when it has.
  bool WaitForEnd(std::chrono::milliseconds limit) const;
  // Waits without limit and releases the thread.
  void Join();

 private:
  struct State {
    mutable std::mutex lock;
    std::condition_variable ended;
    bool done = false;
  };
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Waits until `thread` has ended or `limitMs` milliseconds have passed; true
// when it ended. A null thread gives true at once. While waiting, `pump` (for
// example one that runs QCoreApplication::processEvents) is called every few
// milliseconds so that the caller's window keeps handling its events; without
// a pump the call just blocks.
bool WaitForThreadPumping(const WorkerThread* thread, int limitMs,
                          const std::function<void()>& pump = {});

}  // namespace dvr
