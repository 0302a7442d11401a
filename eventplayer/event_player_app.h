#pragma once
// CEventPlayerApp: the clip window's program. Any number of copies may run;
// only the first holds the window title "Clip Window", so the jumps of the
// other programs go to it.

#include <atomic>

#include "common/shell/shell_app.h"
#include "eventplayer/event_player_dlg.h"

namespace eventplayer {

class CEventPlayerApp : public shell::CShellApp {
 public:
  explicit CEventPlayerApp(EventPlayerOptions options);

 protected:
  bool InitInstance() override;
  void OnTerminate() override;

 private:
  EventPlayerOptions options_;
  std::atomic<CEventPlayerDlg*> dialog_{nullptr};
};

}  // namespace eventplayer
