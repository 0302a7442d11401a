// The core's start and stop: the engine's, the screen's and the channels'
// parts in their order.

#include <mutex>

#include "platform/win/systime.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"

namespace recorder {

void CRecorderCore::Start() {
  if (engine_.running()) return;  // a second start would replace the running worker
  router_.ResetSavedFrames();
  engine_.ReportVolumes();
  // The views take frames before the board sends any, so that each
  // channel records from the board's first key frame.
  SetActiveViewCount(channels_.channelCount());
  engine_.Start();
  netLens_.Start();
  overlayWnd_.Start();
  intake_.SetRunning(true);
}

void CRecorderCore::Stop(bool repaint) {
  if (!engine_.running()) return;
  intake_.SetRunning(false);
  StopLiveSoundIfOn();
  engine_.Halt();
  netLens_.Stop();
  overlayWnd_.Stop();
  {
    std::lock_guard guard(screen_.layoutLock());
    engine_.board().StopPreview(router_.previewBusy());
    engine_.board().StopCapture(-1);
  }
  SetActiveViewCount(0);
  if (screen_.currentSplit() == 4) renderer_.SetSplit(4);  // the quad picture no longer comes
  if (repaint) update();
  engine_.StopCommandWorker();
}

void CRecorderCore::SetOverlay(bool on) {
  if (!UseOverlayBoard()) return;
  if (!on) {
    overlayWnd_.Stop();
    return;
  }
  if (!engine_.running()) return;  // the start starts it
  overlayWnd_.Start();
  RepositionViews();
  overlayWnd_.Invalidate(-1);
}

int CRecorderCore::StopAll(int mode, bool keepWindow) {
  LockSystemKeys(false);
  engine_.Close(mode, keepWindow);
  liveSound_ = false;  // the audio manager and its monitor are gone
  ptz_.Destroy();
  netLens_.Close();
  channels_.Destroy();
  renderer_.Close();
  screen_.Clear();
  screen_.SetOverlayWindow(nullptr);
  overlayWnd_.Destroy();
  engine_.CloseLog();
  if (!keepWindow) hide();
  return 1;
}

int CRecorderCore::Restart(CoreOwner* owner) {
  StopAll(kExitUser, true);
  win::Sleep(1000);
  return Init(owner, true);
}

}  // namespace recorder
