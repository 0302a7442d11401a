#pragma once
// The crash reporter: turns a fault in any thread of the process into one
// readable text and hands it to the application.
//
// Constructing a CCrashHandler installs handlers for SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT, process-wide and on an alternate signal stack. The first
// fault builds the fault text (the reason, "\n\n - Registers\n\n", the register
// dump and the call stack), calls OnCrash of the registered client once, and
// then ends the process with the signal's default action (so the exit status
// and a core dump show the real cause). A fault in another thread while the
// report runs waits for the process to end; it never reports a second time.
// A fault inside OnCrash itself ends the process at once.

#include <string_view>

namespace dvr {

class CCrashClient {
 public:
  virtual ~CCrashClient() = default;

  // Runs inside the signal handler, on the faulting thread. It may only do
  // async-signal-safe work: open/write/close (see CCrashLog), atomics; no
  // allocation, no locks, no stdio, no GUI. `text` stays valid during the call.
  virtual void OnCrash(std::string_view text) = 0;
};

// The process-wide client that receives the fault text; nullptr removes it.
// Without a client the fault text goes to standard error.
void SetCrashClient(CCrashClient* client);

class CCrashHandler {
 public:
  // Installs the handlers (once per process; later handlers share them) and
  // gives the constructing thread its alternate signal stack.
  CCrashHandler();
  // Leaves the handlers installed.
  virtual ~CCrashHandler();

  CCrashHandler(const CCrashHandler&) = delete;
  CCrashHandler& operator=(const CCrashHandler&) = delete;

  // Gives the calling thread its own alternate signal stack (freed when the
  // thread ends), so that even a stack overflow in it is reported. Threads
  // started through WorkerThread do this themselves. Safe to call repeatedly.
  static void PrepareThread();
};

}  // namespace dvr
