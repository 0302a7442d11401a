/*
 * Runs the picture-processing buttons on a copy of one camera's picture. LoadFromDisplay fills the
 * image stack, a button or a chosen region changes it, and ShowResult puts the result back into
 * that camera's view. Zoom differs from the other buttons: its press switches region selection on
 * or off, and the display later delivers the region to ZoomRegion.
 */
#include "replay/ui/image_panel.h"

#include "platform/facekit/facekit.h"
#include "replay/ui/picture_pixels.h"
#include "replay/ui/replay_cursors.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

namespace {

constexpr int kItems[] = {kItemSharpen, kItemZoom,  kItemBlur,     kItemUnchanged,
                          kItemGrey,    kItemUndo,  kItemBrighter, kItemDarker};

}  // namespace

CImagePanel::CImagePanel(CReplayDlg& main, CDisplayManager& display) : main_(main), display_(display) {}

bool CImagePanel::LoadFromDisplay() {
  EndZoomSelection();
  // Cleared first, so that a refused camera or an empty picture leaves the panel marked as not
  // loaded.
  loaded_ = false;
  const ShownFrame* frame = display_.GetSelectedFrame();
  const int camera = frame != nullptr ? frame->header.camera : -1;
  if (camera < 0 || camera >= 32 || frame->picture.isNull()) return false;
  camera_ = camera;
  loaded_ = stack_.Load(ToPixels(frame->picture));
  return loaded_;
}

void CImagePanel::EndZoomSelection() {
  // Callers may end the selection without asking whether one is running.
  if (!zoomSelection_) return;
  zoomSelection_ = false;
  display_.SetRegionSelection(false);
  if (owner() != nullptr) owner()->update();
}

bool CImagePanel::ZoomRegion(const PixelRect& rect) {
  if (!stack_.Zoom(rect, true)) return false;
  ShowResult();
  return true;
}

void CImagePanel::ShowResult() {
  if (CVideoView* view = display_.view(camera_)) view->ReplacePicture(FromPixels(stack_.picture()));
}

void CImagePanel::OnPaint(QPainter& painter) {
  facekit::DrawItem(kItemImageArea, painter, facekit::Look::Normal);
  for (int item : kItems) {
    // Zoom stays drawn as pressed for as long as a region is awaited, not just while the mouse is
    // down.
    const bool down = pressed_ == item || (item == kItemZoom && zoomSelection_);
    facekit::DrawItem(item, painter, down ? facekit::Look::Pressed : facekit::Look::Normal);
  }
}

void CImagePanel::OnButtonDown(QPoint point) {
  pressed_ = -1;
  for (int item : kItems) {
    if (!facekit::HitTest(item, point)) continue;
    pressed_ = item;
    if (item == kItemZoom) {
      zoomSelection_ = !zoomSelection_;
      display_.SetRegionSelection(zoomSelection_);
      main_.SetCursorResource(zoomSelection_ ? kCursorRegion : 0);
    }
    break;
  }
  if (owner() != nullptr) owner()->update();
}

void CImagePanel::OnButtonUp(QPoint) {
  const int item = pressed_;
  // A release counts only after a press on one of these buttons; where the mouse is let go does
  // not matter.
  if (item < 0) return;
  pressed_ = -1;
  bool changed = false;
  switch (item) {
    case kItemSharpen: changed = stack_.Sharpen(true); break;
    case kItemBlur: changed = stack_.Blur(true); break;
    case kItemGrey: changed = stack_.Grey(true); break;
    case kItemUnchanged: changed = stack_.Reset(); break;
    case kItemUndo: changed = stack_.Undo(); break;
    case kItemBrighter: changed = stack_.ChangeBrightness(true); break;
    case kItemDarker: changed = stack_.ChangeBrightness(false); break;
    default: break;
  }
  if (changed) ShowResult();
  // Choosing another button gives up a pending region. Zoom is left out, because its own release
  // would otherwise end the selection that its press has just begun.
  if (item != kItemZoom) EndZoomSelection();
  if (owner() != nullptr) owner()->update();
}

void CImagePanel::OnMouseMove(QPoint point) {
  for (int item : kItems) {
    if (facekit::HitTest(item, point)) {
      main_.SetCursorResource(kCursorButton);
      return;
    }
  }
}

}  // namespace replay
