#pragma once
// CRecorderApp: the recorder's application on the program shell: one
// instance only ("This application is already executed!"), the skin beside
// the program ("Resource Error"), the date order, the main window run to its
// end, SIGTERM and SIGINT as a user exit, and the crash client that records
// a fault in "c:\err.log".

#include <atomic>
#include <memory>
#include <string_view>

#include "common/crash_log.h"
#include "common/shell/shell_app.h"

namespace recorder {

class CRecorderDlg;

class CRecorderApp : public shell::CShellApp {
 public:
  CRecorderApp();
  ~CRecorderApp() override;

  int dateMode() const { return dateMode_; }

  // Runs inside the fault signal handler: writes the crash log and the
  // message, and asks once for the ordinary exit.
  void OnCrash(std::string_view text) override;

 protected:
  bool InitInstance() override;
  int ExitInstance() override { return exitCode_; }
  void OnTerminate() override;

 private:
  std::unique_ptr<dvr::CCrashLog> crashLog_;
  std::atomic<bool> crashExitRequested_{false};
  std::atomic<CRecorderDlg*> dialog_{nullptr};
  int dateMode_ = 3;
  int exitCode_ = 0;
};

}  // namespace recorder
