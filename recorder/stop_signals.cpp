/*
 * Carries stop signals through a pipe into the Qt event loop, where the callback runs as ordinary
 * code.
 */
#include "recorder/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

namespace recorder {

namespace {

int g_pipe[2] = {-1, -1};

void OnStopSignal(int) { StopSignals::RequestStop(); }

}  // namespace

void StopSignals::RequestStop() {
  if (g_pipe[1] < 0) return;
  // The handler may interrupt code that is about to read errno, which write can change.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  // The pipe is made once and outlives the object; non-blocking ends, so neither the handler nor
  // the draining loop can hang.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
    char buffer[16];
    // Emptying the pipe lets several queued requests cause one stop.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (onStop_) onStop_();
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

StopSignals::~StopSignals() {
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  delete notifier_;
}

}  // namespace recorder
