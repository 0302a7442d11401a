// The core's screen: split, page, one-camera view, swaps, size, the views'
// places and the requests of the views.
#include <QPainter>

#include "platform/win/systime.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"

namespace recorder {

namespace {

constexpr int kSpareView = 32;

// The big cell a small cell of split 6 or 10 trades with; -1: none.
int BigCellFor(int split, int cell) {
  if (split == 6) return cell > 0 && cell < 6 ? 0 : -1;
  if (split == 10) {
    switch (cell) {
      case 2: case 3: case 6: case 7: return 0;
      case 4: case 5: case 8: case 9: return 1;
      default: return -1;
    }
  }
  return -1;
}

}  // namespace

// In split 1 a page is one camera, so the page given is the camera.
int CRecorderCore::SetSplit(int split, int page) {
  if (split < 1) return 0;
  {
    std::lock_guard guard(layoutLock_);
    const int oldPage = layout_.page();
    if (!layout_.SetLayout(screenSize_, split)) return 0;
    layout_.SetPage(page >= 0 ? page : oldPage);
    if (board_.state() != boards::CCaptureBoard::kClosed &&
        board_.SetPreviewSplitAndStartCh(split, layout_.firstCamera()) == 0) {
      layout_.SetPage(oldPage);
      return 0;
    }
    currentSplit_ = split;
    // The board sends the four cameras of split 4 as one picture.
    renderer_.SetSplit(split == 4 ? 1 : split);
    renderer_.SetOutputRect(nullptr);
    RepositionViews();
  }
  win::Sleep(1);
  KeepSelectionOnPage();
  update();
  return 1;
}

int CRecorderCore::NextPage(bool skipEmpty) {
  if (currentSplit_ >= 32 || currentSplit_ >= channels_) return 0;
  {
    std::lock_guard guard(layoutLock_);
    const int oldPage = layout_.page();
    layout_.NextPage();
    auto pageShowsACamera = [this] {
      for (int cell = 0; cell < currentSplit_; ++cell)
        if (CameraShows(layout_.CameraOfCell(cell))) return true;
      return false;
    };
    while (skipEmpty && layout_.page() != oldPage && !pageShowsACamera()) layout_.NextPage();
    if (layout_.page() == oldPage) return 0;
    win::Sleep(10);
    if (board_.SetPreviewStartCh(layout_.firstCamera()) == 0) {
      layout_.SetPage(oldPage);
      return 0;
    }
    NotifyOwner(WM_SPLIT_CHANGED, currentSplit_, layout_.firstCamera());
    RepositionViews();
  }
  KeepSelectionOnPage();
  update();
  return 1;
}

void CRecorderCore::ShowCameraAlone(int camera) {
  if (currentSplit_ == 33 && camera == kSpareView) camera = mirroredCamera_;
  if (camera < 0 || camera >= channels_) return;
  if (SetSplit(1, camera) == 0) return;
  NotifyOwner(WM_SPLIT_CHANGED, currentSplit_, layout_.firstCamera());
}

void CRecorderCore::ToggleCameraView(int camera, int kind) {
  if (kind == 0 && currentSplit_ == 33 && camera == kSpareView) camera = mirroredCamera_;
  if (camera < 0 || camera >= activeViews_) return;
  if (kind == 0) {
    int changed = 0;
    if (currentSplit_ > 1) {
      rememberedSplit_ = currentSplit_;
      rememberedPage_ = layout_.page();
      changed = SetSplit(1, camera);
    } else if (currentSplit_ == 1 && rememberedSplit_ > 0) {
      changed = SetSplit(rememberedSplit_, rememberedPage_);
    }
    if (changed) NotifyOwner(WM_SPLIT_CHANGED, currentSplit_, layout_.firstCamera());
    return;
  }
  if (system_ == nullptr || system_->overlayBoard != 0) return;
  std::lock_guard guard(layoutLock_);
  if (currentSplit_ == 33) {
    mirroredCamera_ = camera;
    LinkMirror();
    return;
  }
  const int big = BigCellFor(currentSplit_, layout_.CellOfCamera(camera));
  if (big < 0) return;
  layout_.SwapCameras(camera, layout_.CameraOfCell(big));
  RepositionViews();
}

void CRecorderCore::KeepSelectionOnPage() {
  const int camera = layout_.ValidCamera(selectedCamera_);
  if (camera >= 0 && camera != selectedCamera_) SelectCamera(camera);
}

void CRecorderCore::SetScreenSize(int mode) {
  screenSize_ = std::clamp(mode, 0, 2);
  setGeometry(screenRects_[screenSize_]);
  if (currentSplit_ > 0) SetSplit(currentSplit_, -1);
}

void CRecorderCore::SetActiveViewCount(int count) {
  activeViews_ = count;
  for (int i = 0; i < viewCount_; ++i) {
    if (views_[i]) views_[i]->view().SetEnabled(i < count);
  }
  update();
}

void CRecorderCore::RepositionViews() {
  const bool overlay = system_ != nullptr && system_->overlayBoard != 0;
  for (int i = 0; i < viewCount_; ++i) {
    if (!views_[i]) continue;
    const int cell = layout_.CellOfCamera(i);
    if (cell >= 0) {
      const channel::Rect rect = layout_.CellRect(cell);
      views_[i]->view().Place(&rect, i, cell, !overlay);
    } else {
      views_[i]->view().Place(nullptr, i, -1, false);
    }
  }
  if (!overlay) LinkMirror();
}

void CRecorderCore::LinkMirror() {
  if (currentSplit_ != 33 || !views_[kSpareView]) return;
  CCameraChannel* mirrored = channelAt(mirroredCamera_);
  if (mirrored == nullptr) return;
  for (int i = 0; i < kSpareView; ++i) {
    if (views_[i] && views_[i].get() != mirrored) views_[i]->view().SetMirror(nullptr);
  }
  mirrored->view().SetMirror(&views_[kSpareView]->view());
  mirrored->view().Draw(0, nullptr, 0, 0, 0, 0);
}

bool CRecorderCore::CameraShows(int camera) const {
  if (camera < 0 || camera >= viewCount_ || !views_[camera]) return false;
  return layout_.CellOfCamera(camera) >= 0;
}

void CRecorderCore::SaveColors() {
  for (int camera = 0; camera < activeViews_ && camera < channels_; ++camera) {
    uint8_t b = 0, c = 0, s = 0, h = 0;
    if (board_.GetColor(camera, &b, &c, &s, &h)) {
      config_.SaveCameraColor(camera, b, c, s, h, system_->overlayBoard);
    }
  }
}

void CRecorderCore::SelectCamera(int camera) {
  if (camera < 0 || camera >= activeViews_) return;
  selectedCamera_ = camera;
  NotifyOwner(WM_CAMERA_SELECTED, camera, 0);
  dispatcher_->SilenceBuzzer();  // the operator has seen the alarm
}

// No pan/tilt/zoom driver is bound, so no camera can be moved.
bool CRecorderCore::CanMoveCamera(int) { return false; }
void CRecorderCore::PtzMove(int, int, int) {}
// Every camera is a board camera: there is no network stream to size.
void CRecorderCore::SetStreamSize(int, int, int) {}

void CRecorderCore::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  renderer_.PaintBackground(painter, &area);
}

}  // namespace recorder
