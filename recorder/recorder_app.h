#pragma once
// CRecorderApp: the recorder's application: one instance only, the skin
// beside the program, the date order, the main window run to its end, and
// the crash client that records a fault in "c:\err.log".

#include <atomic>
#include <memory>
#include <string_view>

#include "common/crash_handler.h"
#include "common/crash_log.h"

namespace recorder {

class CRecorderApp : public CCrashClient {
 public:
  CRecorderApp();
  ~CRecorderApp() override;

  // The whole life of the program; gives the process exit status (0 after
  // an ordinary exit, 1 when the start failed).
  int Run(int argc, char** argv);

  int dateMode() const { return dateMode_; }

  // Runs inside the fault signal handler: writes the crash log and the
  // message, and asks once for the ordinary exit.
  void OnCrash(std::string_view text) override;

 private:
  CCrashHandler crashHandler_;
  std::unique_ptr<CCrashLog> crashLog_;
  std::atomic<bool> crashExitRequested_{false};
  int dateMode_ = 3;
};

}  // namespace recorder
