// The core's sound: the board's sound to the network server and to the
// monitor output, and live sound on and off.
#include "recorder/recorder_core.h"

#include "common/records/program_records.h"

namespace recorder {

void CRecorderCore::OnCameraSound(int camera, const uint8_t* data, uint32_t length) {
  CAudioManager* audio = engine_.audio();
  if (audio == nullptr) return;
  const int mode = engine_.audioMode();
  // Only found, never started from here: the heartbeat starts a missing
  // server, and the packets leave on the manager's own thread.
  if ((mode == 1 || mode == 3) && camera == engine_.audioChannel() && system() != nullptr &&
      system()->remoteNetUse != 0) {
    audio->SendAudioToRemote(camera, data, length, dvr::records::kServerTitle);
  }
  if (liveSound_ && camera == selectedCamera() && CameraShows(camera))
    audio->PlayLocal(data, length);
}

void CRecorderCore::SetLiveSound(bool on) {
  CAudioManager* audio = engine_.audio();
  if (on == liveSound_ || audio == nullptr) return;
  liveSound_ = on;
  if (on) audio->OpenMonitor();
  else audio->CloseMonitor();
}

int CRecorderCore::OnLiveSoundRequest(int camera, bool on) {
  if (!running() || camera < 0 || camera >= channelCount()) return 0;
  screen_.SelectCameraQuietly(camera);
  SetLiveSound(on);
  return 1;
}

void CRecorderCore::StopLiveSoundIfOn() {
  if (engine_.audioMode() == 0) return;
  SetLiveSound(false);
  engine_.SetAudioMode(0);
}

}  // namespace recorder
