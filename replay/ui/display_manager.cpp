/*
 * Lays the camera views out on the display area and picks the view that stores each decoded frame.
 * views_ is indexed by camera and shown_ by screen position, so a chosen screen is turned into a
 * view through shown_; on thumbnail cells the view index is the cell index instead. ShowCameras
 * sets split_, shown_ and the geometry, which ShowFrame later reads together with the view mode.
 * CreateViews has to come first, as a frame without a view is dropped.
 */
#include "replay/ui/display_manager.h"

#include "platform/win/message_box.h"

namespace replay {

bool CDisplayManager::CreateViews(QWidget* parent, int count) {
  // Counting starts at the views already made, so a repeated call adds just the missing ones.
  for (int i = static_cast<int>(views_.size()); i < count; ++i) {
    views_.push_back(new CVideoView(parent, *this, i));
  }
  return true;
}

// The screens keep their layout until the next ShowCameras or ShowSplit reads the list.
void CDisplayManager::ResetShownList() {
  const CameraOrder all = DefaultCameraOrder();
  shown_.assign(all.begin(), all.end());
}

bool CDisplayManager::ShowCameras(int count, const std::vector<int>& cameras) {
  // The split is tested before anything is stored, so a refused count leaves the current layout as
  // it was.
  const std::optional<std::vector<QRect>> rects = SplitRects(count, area_);
  if (!rects) {
    win::MessageBox("Split Error", "DVR Replay", win::MB_OK);
    return false;
  }
  split_ = count;
  if (&cameras != &shown_) shown_ = cameras;
  // Turns the list round, from screen to camera into camera to screen. With count 4 and cameras
  // {5, 2}, place[5] is 0 and place[2] is 1, so view 5 takes the first screen, view 2 the second,
  // and the other views are hidden.
  std::array<int, 32> place;
  place.fill(-1);
  for (int i = 0; i < count && i < static_cast<int>(cameras.size()); ++i) {
    if (cameras[i] >= 0 && cameras[i] < 32) place[cameras[i]] = i;
  }
  for (int k = 0; k < viewCount(); ++k) {
    CVideoView* v = views_[k];
    if (k < 32 && place[k] >= 0) {
      v->SetViewNumber(place[k]);
      v->setGeometry((*rects)[place[k]]);
      v->show();
    } else {
      v->hide();
    }
  }
  target_ = 0;
  // Replaces the geometry the loop has just given the single view.
  if (count == 1) SetSingleSize(singleSizeMode_);
  if (cameraListSink_) {
    cameraListSink_(std::vector<int>(cameras.begin(), cameras.begin() + std::min<size_t>(count, cameras.size())));
  }
  return true;
}

bool CDisplayManager::ShowGroup(int count, int group) {
  const std::vector<int> cameras = GroupCameras(count, group, order_);
  // There is no layout of 32 screens, so that count is shown on 16, while the group is still
  // worked out with 32.
  return ShowCameras(count == 32 ? 16 : count, cameras);
}

void CDisplayManager::SetSingleSize(int mode) {
  // The mode is kept even in a split and takes effect at the next single screen. In a 640 x 480
  // area at 0,0, mode 0 puts the view at 144,120; modes other than 0 and 1 fill the area.
  singleSizeMode_ = mode;
  if (split_ != 1 || shown_.empty()) return;
  CVideoView* v = view(shown_[0]);
  if (v == nullptr) return;
  QSize size = area_.size();
  if (mode == 0) size = QSize(352, 240);
  if (mode == 1) size = QSize(480, 360);
  v->setGeometry(QRect(area_.left() + (area_.width() - size.width()) / 2,
                       area_.top() + (area_.height() - size.height()) / 2, size.width(), size.height()));
}

int CDisplayManager::ShowFrame(ShownFrame frame) {
  int viewIndex = -1;
  const recstore::tagSAVEPARAM& h = frame.header;
  if (viewMode_ == 0) {
    viewIndex = h.camera;
  } else if (viewMode_ == 2) {
    viewIndex = ThumbnailTarget(thumbnailLevel_, h);
  } else if (savedSingle_ && !savedShown_.empty() && split_ == 1) {
    viewIndex = shown_.empty() ? -1 : shown_[0];
  } else {
    // target_ is a screen position; one past the end of shown_ gives no view.
    target_ = NextOverviewTarget(target_, split_, backward_);
    viewIndex = target_ < static_cast<int>(shown_.size()) ? shown_[target_] : -1;
  }
  CVideoView* v = view(viewIndex);
  if (v == nullptr) return -1;
  frame.caption = FrameCaption(h, textMode_, h.camera < 32 ? names_[h.camera] : std::string());
  // Modes 0 and 2 found the view without target_, so it is brought into line here.
  if (viewMode_ == 0 || viewMode_ == 2) target_ = v->viewNumber();
  if (viewMode_ == 1) SelectView(viewIndex);
  v->StoreFrame(frame);
  return viewIndex;
}

void CDisplayManager::ShowThumbnailCells(const std::vector<QRect>& cells) {
  for (int k = 0; k < viewCount(); ++k) {
    CVideoView* v = views_[k];
    if (k < static_cast<int>(cells.size())) {
      v->SetViewNumber(k);
      v->setGeometry(cells[static_cast<size_t>(k)]);
      v->show();
    } else {
      v->hide();
    }
  }
  split_ = static_cast<int>(cells.size());
}

void CDisplayManager::ClearFrames() {
  for (CVideoView* v : views_) v->ClearFrame();
}

void CDisplayManager::ClearSelection() {
  for (CVideoView* v : views_) v->SetSelected(false);
  selected_ = -1;
}

void CDisplayManager::SelectView(int view) {
  CVideoView* v = this->view(view);
  if (v == nullptr) return;
  // Selecting the same view again clears it in a split, without telling the sink. In mode 1 it
  // stays, since ShowFrame selects a view for each frame.
  if (view == selected_) {
    if (split_ > 1 && viewMode_ != 1) {
      v->SetSelected(false);
      selected_ = -1;
    }
    return;
  }
  if (CVideoView* previous = this->view(selected_)) previous->SetSelected(false);
  selected_ = view;
  v->SetSelected(true);
  if (selectionSink_) selectionSink_(view);
}

void CDisplayManager::ToggleSingleCamera(int view) {
  if (viewMode_ == 2) {
    StepThumbnail(true, view);
    return;
  }
  if (split_ > 1 && !savedSingle_) {
    // The split and its list are saved first because ShowSingle overwrites both.
    savedSingle_ = true;
    savedSplit_ = split_;
    savedShown_ = shown_;
    SelectView(view);
    ShowSingle(view);
  } else if (split_ == 1 && savedSingle_) {
    savedSingle_ = false;
    std::vector<int> restored = savedShown_;
    ShowCameras(savedSplit_, restored);
  }
}

bool CDisplayManager::GetSelectedText(std::string& text, int& camera) const {
  const ShownFrame* frame = GetSelectedFrame();
  if (frame == nullptr) return false;
  camera = frame->header.camera;
  // With nothing selected, the frame came from the single screen, so shown_ is not empty here.
  return view(selected_ >= 0 ? selected_ : shown_[0])->GetText(text);
}

const ShownFrame* CDisplayManager::GetSelectedFrame() const {
  const CVideoView* v = view(selected_);
  if (v == nullptr && split_ == 1 && !shown_.empty()) v = view(shown_[0]);
  return v != nullptr && v->HasFrame() ? &v->frame() : nullptr;
}

void CDisplayManager::SetCameraName(int camera, std::string name) {
  if (camera >= 0 && camera < 32) names_[camera] = std::move(name);
}

void CDisplayManager::SetOverlay(bool on) {
  overlay_ = on;
  for (CVideoView* v : views_) v->update();
}

QString CDisplayManager::EmptyLabel(int viewNumber) const {
  if (viewMode_ == 2) {
    // Cell 3 reads "3 h", "30 min" or "3 min" at levels 0, 1 and 2.
    if (thumbnailLevel_ == 0) return QString("%1 h").arg(viewNumber);
    if (thumbnailLevel_ == 1) return QString("%1 min").arg(viewNumber * 10);
    if (thumbnailLevel_ == 2) return QString("%1 min").arg(viewNumber);
  }
  return QString::number(viewNumber + 1);
}

}  // namespace replay
