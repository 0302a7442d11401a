/*
 * Fits the shared playback engine to the interface the clip player drives: construction fixes the
 * view mode and the picture-size function, and the other methods forward their call and turn an
 * integer result into a bool.
 */
#include "eventplayer/event_play_engine.h"

#include "eventplayer/clip_picture_size.h"

namespace eventplayer {

namespace {
// The playback engine's view mode that shows every camera it walks over.
constexpr int kEveryCamera = 1;
}  // namespace

CEventPlayEngine::CEventPlayEngine()
    : CEventPlayEngine(replay::ReadPostFilterSettings(replay::ReplayIniFile())) {}

CEventPlayEngine::CEventPlayEngine(const replay::PostFilterSettings& settings)
    : engine_(settings, ClipPictureSize) {
  engine_.SetViewMode(kEveryCamera);
}

bool CEventPlayEngine::Open() { return engine_.OpenDatabase(nullptr) != 0; }

void CEventPlayEngine::SetFrameCallback(void* user, replay::FrameCallback callback) {
  engine_.SetFrameCallback(user, callback);
}

bool CEventPlayEngine::HasRecordingAt(const SYSTEMTIME& time, int camera) {
  return engine_.HasRecordingAt(time, camera) != 0;
}

bool CEventPlayEngine::JumpTo(const SYSTEMTIME& time, int camera) {
  engine_.ClearCameraPositions();
  // The seek takes a header to write to, but its content is not used here; only the result counts.
  tagSAVEPARAM header{};
  return engine_.SeekToTime(time, camera, &header) != 0;
}

bool CEventPlayEngine::Step(bool forward, int n) {
  // The result is inverted: 0 from the playback engine becomes true, which the clip player takes
  // as a frame shown and so keeps playing.
  return !(forward ? engine_.StepForward(n) : engine_.StepBackward(n));
}

}  // namespace eventplayer
