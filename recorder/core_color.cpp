// The cameras' colour values: read from and given to the capture board (a
// network camera's to the network camera library), and kept in the cameras'
// sections at exit.
#include <algorithm>

#include <QMetaObject>

#include "recorder/recorder_core.h"

namespace recorder {

// The overlay counts as in use once its window has been created.
bool CRecorderCore::UseOverlayBoard() const { return overlayWnd_.created(); }

bool CRecorderCore::IsColorCamera(int camera) const {
  return camera >= 0 && camera < channels_.channelCount();
}

int CRecorderCore::GetColor(int camera, uint8_t* brightness, uint8_t* contrast,
                            uint8_t* saturation, uint8_t* hue) {
  if (!IsColorCamera(camera)) return 0;
  // A network camera is asked first, here and in SetColorPart; the board serves only the cameras
  // the library does not have.
  if (netLens_.HasCamera(camera))
    return netLens_.GetColor(camera, brightness, contrast, saturation, hue);
  return engine_.board().GetColor(camera, brightness, contrast, saturation, hue);
}

// Reads the camera's record, not the device. The record keeps separate values for the overlay and
// for normal display. On 0 the outputs are left untouched.
int CRecorderCore::GetStoredColor(int camera, int* brightness, int* contrast, int* saturation,
                                  int* hue) {
  const dvr::config::tagCAMERA_CONFIG* c =
      IsColorCamera(camera) ? config().GetCameraRecord(camera) : nullptr;
  if (c == nullptr) return 0;
  const bool overlay = UseOverlayBoard();
  *brightness = overlay ? c->brightOv : c->bright;
  *contrast = overlay ? c->contrastOv : c->contrast;
  *saturation = overlay ? c->saturationOv : c->saturationU;
  *hue = overlay ? c->hueOv : c->hue;
  return 1;
}

int CRecorderCore::SetColorPart(ColorPart part, int camera, int value, bool notify) {
  if (!IsColorCamera(camera)) return 0;
  boards::CCaptureBoard& board = engine_.board();
  int done = 0;
  if (netLens_.HasCamera(camera)) {
    done = netLens_.SetColorPart(static_cast<int>(part), camera, value);
    // The request is posted whether or not the value was accepted, so it is no sign of success.
    if (notify) PostColorRequest(camera);
    return done;
  }
  switch (part) {
    case ColorPart::kBrightness: done = board.SetBrightness(camera, value); break;
    case ColorPart::kContrast: done = board.SetContrast(camera, value); break;
    case ColorPart::kSaturation: done = board.SetSaturation(camera, value); break;
    case ColorPart::kHue: done = board.SetHue(camera, value); break;
  }
  if (notify) PostColorRequest(camera);
  return done;
}

int CRecorderCore::SetColor(int camera, int brightness, int contrast, int saturation, int hue,
                            bool notify) {
  // The camera must be both a channel and among the active views, a stricter test than
  // SetColorPart makes.
  if (!IsColorCamera(camera) || camera >= screen_.activeViewCount()) return 0;
  int done = SetColorPart(ColorPart::kBrightness, camera, brightness);
  // &= does not short-circuit: the remaining parts are still set after one has returned 0, and a
  // single 0 makes the whole result 0.
  done &= SetColorPart(ColorPart::kContrast, camera, contrast);
  done &= SetColorPart(ColorPart::kSaturation, camera, saturation);
  done &= SetColorPart(ColorPart::kHue, camera, hue);
  if (notify) PostColorRequest(camera);
  return done;
}

void CRecorderCore::PostColorRequest(int camera) {
  // Queued, so the handler runs later from the event loop of this object's thread, after the
  // caller has moved on.
  QMetaObject::invokeMethod(
      this, [this, camera] { OnCameraColorRequest(camera); }, Qt::QueuedConnection);
}

void CRecorderCore::SaveColors() {
  // Views can outnumber cameras: with 9 active views and 8 channels only cameras 0 to 7 are saved.
  const int count = std::min(screen_.activeViewCount(), channels_.channelCount());
  const int overlay = UseOverlayBoard() ? 1 : 0;
  for (int camera = 0; camera < count; ++camera) {
    uint8_t b = 0, c = 0, s = 0, h = 0;
    // A camera whose colours cannot be read is skipped; otherwise the zeros set above would
    // replace its saved values.
    if (GetColor(camera, &b, &c, &s, &h)) config().SaveCameraColor(camera, b, c, s, h, overlay);
  }
}

}  // namespace recorder
