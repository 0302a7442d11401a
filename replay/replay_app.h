#pragma once
// CReplayApp: the playback program on the program shell. One copy runs; a
// second start asks the window "DVR Replay" to come forward and ends (its
// command line, jump text included, is not passed on). The splash shows
// while the main window starts.

#include <atomic>
#include <filesystem>

#include "common/shell/shell_app.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

class CReplayApp : public shell::CShellApp {
 public:
  explicit CReplayApp(ReplayOptions options);

 protected:
  bool InitInstance() override;
  int ExitInstance() override { return exitCode_; }
  void OnTerminate() override;

 private:
  ReplayOptions options_;
  std::atomic<CReplayDlg*> dialog_{nullptr};
  int exitCode_ = 0;
};

}  // namespace replay
