#pragma once
// The application object every program of the suite stands on.
//
// Run makes the Qt application (offscreen when there is no display), keeps
// to one instance by a named mutex when the program asks for it, registers
// the object as the process's crash client, and then runs InitInstance:
// a dialog program runs its modal main dialog there and returns false; a
// frame program creates its main window and returns true to run the event
// loop until the window ends the program. Message boxes become real
// dialogs in a desktop session and logged lines when headless. SIGTERM and
// SIGINT reach OnTerminate on the user-interface thread.

#include <memory>
#include <string>
#include <string_view>

#include "common/crash_handler.h"

namespace shell {

struct AppTraits {
  // The program's name (its file name without extension), which names the
  // single-instance mutex.
  std::string name;
  bool singleInstance = true;
  // A second copy asks the first copy's window with this title to come
  // forward (empty: it does not).
  std::string bringForwardTitle;
  // And shows this text with a stop icon (empty: nothing).
  std::string alreadyRunningText;
};

// The exit code of a second copy of a single-instance program.
inline constexpr int kExitAlreadyRunning = 1;

class CShellApp : public dvr::CCrashClient {
 public:
  explicit CShellApp(AppTraits traits);
  ~CShellApp() override;
  CShellApp(const CShellApp&) = delete;
  CShellApp& operator=(const CShellApp&) = delete;

  // Runs the program and gives its exit code.
  int Run(int argc, char** argv);

  const AppTraits& traits() const { return traits_; }

 protected:
  // The program's start; true runs the event loop, false ends the program.
  virtual bool InitInstance() = 0;
  // Runs last, when InitInstance returned false or the loop ended; gives
  // the exit code.
  virtual int ExitInstance() { return 0; }
  // SIGTERM or SIGINT. The default ends every running event loop: the
  // loop of a frame program, and a modal dialog's, which returns rejected.
  virtual void OnTerminate();
  // The fault text of the crash reporter, inside its signal handler (only
  // async-signal-safe work). The default writes it to standard error.
  void OnCrash(std::string_view text) override;

 private:
  struct Stop;
  AppTraits traits_;
  dvr::CCrashHandler crashHandler_;
  std::unique_ptr<Stop> stop_;
  bool crashClientSet_ = false;
};

}  // namespace shell
