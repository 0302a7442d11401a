#pragma once
// SIGTERM and SIGINT as a request to stop in order: the handlers only write
// a byte to a pipe, and a socket notifier on the pipe runs the stop on the
// Qt event loop's thread (the user-exit path of the main window).
// The same pipe takes the crash reporter's exit request, which it may write
// from a signal handler.

#include <functional>

class QSocketNotifier;

namespace recorder {

class StopSignals {
 public:
  explicit StopSignals(std::function<void()> onStop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Async-signal-safe: asks for the stop.
  static void RequestStop();

 private:
  std::function<void()> onStop_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace recorder
