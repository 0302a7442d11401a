/*
 * Keeps three things in step whenever the split, page or screen size changes: the layout's cells,
 * the board's preview and the places of the views. A change goes to the layout first and then to
 * the board; if the board refuses, the old page is put back and the views stay where they were.
 * The selection is corrected after the layout lock is released. InitLayout has to run before
 * ChooseFirstScreen, which reads the system record and the screen rectangles it stores.
 */
#include "recorder/core_screen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/win/paths.h"
#include "platform/win/systime.h"
#include "recorder/channel/position_file.h"
#include "recorder/recorder_messages.h"

namespace recorder {

namespace {

// The view index just after the camera views 0 to 31.
constexpr int kSpareView = 32;

// The big cell a small cell of split 6 or 10 trades with; -1: none.
int BigCellFor(int split, int cell) {
  // Cell 0 is the big one, so cells 1 to 5 trade with it and cell 0 itself gets -1.
  if (split == 6) return cell > 0 && cell < 6 ? 0 : -1;
  if (split == 10) {
    // Two big cells, 0 and 1, each with four partners: cell 6 trades with 0, cell 8 with 1.
    switch (cell) {
      case 2: case 3: case 6: case 7: return 0;
      case 4: case 5: case 8: case 9: return 1;
      default: return -1;
    }
  }
  return -1;
}

}  // namespace

CCoreScreen::CCoreScreen(QWidget& window, boards::CCaptureBoard& board,
                         channel::CRenderer& renderer, CChannelSet& channels, Notify notify,
                         std::function<void()> selected)
    : window_(window),
      board_(board),
      renderer_(renderer),
      channels_(channels),
      notify_(std::move(notify)),
      selected_(std::move(selected)) {}

QRect CCoreScreen::DefaultScreenRect(int size) {
  switch (size) {
    case 1:  // large: above the reduced panel
      return QRect(0, 20, 1024, 688);
    case 2:  // full
      return QRect(0, 0, 1024, 768);
    default:  // small: left of the full panel
      return QRect(0, 20, 800, 688);
  }
}

// The record is kept by pointer and read again later, so it must outlive this object.
void CCoreScreen::InitLayout(const dvr::config::tagSYSTEM_CONFIG* system) {
  system_ = system;
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  // The position file lies in the system folder; a system without one gets
  // the default layout of every split.
  const std::filesystem::path folder = win::SystemRoot();
  const std::filesystem::path file =
      folder / channel::CScreenLayout::PositionFileName(s.overlayBoard != 0, s.videoStandard);
  // An existing file is left as it is. A failed write is only reported, because the rectangles
  // below have their own fallback.
  if (!std::filesystem::exists(file)) {
    // Right and bottom are exclusive here, so they are built from the width and height: x 0 and
    // width 800 give 800, where QRect::right() would give 799.
    auto rect = [](const QRect& r) {
      return channel::Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    };
    if (!channel::WriteDefaultPositionFile(file, rect(DefaultScreenRect(0)),
                                           rect(DefaultScreenRect(1)),
                                           rect(DefaultScreenRect(2)))) {
      std::fprintf(stderr, "Recorder: the position file %s could not be written\n",
                   file.c_str());
    }
  }
  layout_.Init(s.overlayBoard, s.videoStandard, channels_.channelCount(), folder);
  for (int size = 0; size < 3; ++size) {
    const channel::Rect r = layout_.ScreenRect(size);
    // An empty or inverted rectangle from the layout is replaced by the default of the same size.
    screenRects_[size] = r.right > r.left && r.bottom > r.top
                             ? QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)
                             : DefaultScreenRect(size);
  }
}

void CCoreScreen::ChooseFirstScreen() {
  screenSize_ = std::clamp(system_->fullScreenMode, 0, 2);
  window_.move(screenRects_[screenSize_].topLeft());
  window_.resize(screenRects_[screenSize_].size());
  int split = system_->initialSplit > 0 ? system_->initialSplit : 16;
  // Without a configured split 16 is assumed, then capped by the number of views: 8 views make it
  // 8, and the table below raises that to 9.
  if (channels_.viewCount() < split) split = channels_.viewCount();
  // The split table's nearest split that holds the cameras.
  for (int candidate : {1, 4, 6, 9, 10, 16, 33}) {
    if (candidate >= split) {
      split = candidate;
      break;
    }
  }
  SetSplit(split, layout_.page());
  firstScreenSet_ = true;
}

// The split is changed only here, so the router's quad flag cannot drift from it; -1 from Clear
// also switches the flag off.
void CCoreScreen::ShowSplit(int split) {
  currentSplit_ = split;
  if (router_ != nullptr) router_->SetQuadScreen(split == 4);
}

void CCoreScreen::HighlightView(int camera) {
  if (camera >= 0 && camera < channels_.channelCount() && channels_.at(camera) != nullptr)
    channels_.at(camera)->view().SetHighlight(true);
}

// In split 1 a page is one camera, so the page given is the camera.
int CCoreScreen::SetSplit(int split, int page) {
  // Returns 0 when the layout or the board refuses, and currentSplit_ then still names the split
  // shown before.
  if (split < 1) return 0;
  {
    std::lock_guard guard(layoutLock_);
    const int oldPage = layout_.page();
    if (!layout_.SetLayout(screenSize_, split)) return 0;
    // A negative page means the page held before SetLayout, which is why that one was read first.
    layout_.SetPage(page >= 0 ? page : oldPage);
    // A closed board is not asked, so a split can be laid out before the board opens.
    if (board_.state() != boards::CCaptureBoard::kClosed &&
        board_.SetPreviewSplitAndStartCh(split, layout_.firstCamera()) == 0) {
      layout_.SetPage(oldPage);
      return 0;
    }
    ShowSplit(split);
    // The board sends the four cameras of split 4 as one picture.
    renderer_.SetSplit(split == 4 ? 1 : split);
    // The output rectangle is reset after the renderer has its new split and before the views are
    // placed.
    renderer_.SetOutputRect(nullptr);
    RepositionViews();
  }
  win::Sleep(1);
  // Runs outside the lock, because a new selection calls out to the owner.
  KeepSelectionOnPage();
  window_.update();
  return 1;
}

int CCoreScreen::NextPage(bool skipEmpty) {
  // With every camera on one page there is nothing to turn: split 16 with 16 cameras returns 0,
  // split 4 with 16 goes on.
  if (currentSplit_ >= 32 || currentSplit_ >= channels_.channelCount()) return 0;
  {
    std::lock_guard guard(layoutLock_);
    const int oldPage = layout_.page();
    layout_.NextPage();
    // Tests each cell of the current page; one camera that shows is enough to stop the skipping.
    auto pageShowsACamera = [this] {
      for (int cell = 0; cell < currentSplit_; ++cell)
        if (CameraShows(layout_.CameraOfCell(cell))) return true;
      return false;
    };
    while (skipEmpty && layout_.page() != oldPage && !pageShowsACamera()) layout_.NextPage();
    // Being back on the old page means that no other page qualified, so the board is left alone.
    if (layout_.page() == oldPage) return 0;
    win::Sleep(10);
    if (board_.SetPreviewStartCh(layout_.firstCamera()) == 0) {
      layout_.SetPage(oldPage);
      return 0;
    }
    // The owner is told at once while the lock is held; the lock is recursive, so a handler on
    // this thread can take it again.
    notify_(WM_SPLIT_CHANGED, currentSplit_, layout_.firstCamera());
    RepositionViews();
  }
  KeepSelectionOnPage();
  window_.update();
  return 1;
}

int CCoreScreen::SetPage(int camera) {
  if (currentSplit_ < 1 || currentSplit_ >= 32 || camera < 0 ||
      camera >= channels_.channelCount()) {
    return 0;
  }
  int changed = 0;
  {
    std::lock_guard guard(layoutLock_);
    const int oldPage = layout_.page();
    const int page = layout_.PageOfCamera(camera);
    // A camera without a page, or one already on the current page, causes no board call and
    // returns 0.
    if (page >= 0 && page != oldPage) {
      layout_.SetPage(page);
      if (board_.SetPreviewStartCh(layout_.firstCamera()) == 0) {
        layout_.SetPage(oldPage);
      } else {
        renderer_.SetSplit(currentSplit_ == 4 ? 1 : currentSplit_);
        RepositionViews();
        changed = 1;
      }
    }
  }
  win::Sleep(1);
  if (changed != 0) {
    KeepSelectionOnPage();
    window_.update();
  }
  return changed;
}

void CCoreScreen::ShowCameraAlone(int camera) {
  // A request on the spare view means the camera it repeats: with camera 5 mirrored, 32 becomes 5.
  if (currentSplit_ == 33 && camera == kSpareView) camera = mirroredCamera_;
  if (camera < 0 || camera >= channels_.channelCount()) return;
  if (SetSplit(1, camera) == 0) return;
  notify_(WM_SPLIT_CHANGED, currentSplit_, layout_.firstCamera());
}

void CCoreScreen::RememberSplit(int split, int page) {
  rememberedSplit_ = split;
  rememberedPage_ = page;
}

int CCoreScreen::RestoreSplit() {
  // Nothing is remembered at first (-1), which gives 0. The remembered split is not cleared, so it
  // can be restored again.
  return rememberedSplit_ > 0 ? SetSplit(rememberedSplit_, rememberedPage_) : 0;
}

// Kind 0 switches between the one-camera view and the remembered split. Other kinds pick the
// mirrored camera in split 33, or trade a small cell for a big one.
void CCoreScreen::ToggleCameraView(int camera, int kind) {
  if (kind == 0 && currentSplit_ == 33 && camera == kSpareView) camera = mirroredCamera_;
  if (camera < 0 || camera >= activeViews_) return;
  if (kind == 0) {
    int changed = 0;
    // From split 16, page 0, camera 5 is shown alone and (16, 0) remembered; the same request in
    // split 1 brings that back.
    if (currentSplit_ > 1) {
      RememberSplit(currentSplit_, layout_.page());
      changed = SetSplit(1, camera);
    } else if (currentSplit_ == 1) {
      changed = RestoreSplit();
    }
    if (changed) notify_(WM_SPLIT_CHANGED, currentSplit_, layout_.firstCamera());
    return;
  }
  // Swaps and mirroring are left out when the overlay board is configured.
  if (system_ == nullptr || overlay()) return;
  std::lock_guard guard(layoutLock_);
  if (currentSplit_ == 33) {
    mirroredCamera_ = camera;
    LinkMirror();
    return;
  }
  // In split 6 a camera in cell 3 trades places with the one in cell 0. A camera already in a big
  // cell, or any camera in another split, changes nothing.
  const int big = BigCellFor(currentSplit_, layout_.CellOfCamera(camera));
  if (big < 0) return;
  layout_.SwapCameras(camera, layout_.CameraOfCell(big));
  RepositionViews();
}

void CCoreScreen::KeepSelectionOnPage() {
  const int camera = layout_.ValidCamera(selectedCamera_);
  // Selecting only on a real change avoids a needless notice to the owner.
  if (camera >= 0 && camera != selectedCamera_) SelectCamera(camera);
}

void CCoreScreen::SetScreenSize(int mode) {
  screenSize_ = std::clamp(mode, 0, 2);
  window_.setGeometry(screenRects_[screenSize_]);
  // The cells depend on the screen size, so the split is laid out again; -1 keeps the page.
  if (currentSplit_ > 0) SetSplit(currentSplit_, -1);
}

void CCoreScreen::MoveTo(int left, int top, int right, int bottom) {
  // This QRect constructor takes an inclusive corner, hence the 1 taken off: left 0 and right 800
  // give a width of 800.
  window_.setGeometry(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
  {
    std::lock_guard guard(layoutLock_);
    if (currentSplit_ > 0) layout_.SetLayout(screenSize_, currentSplit_);
    RepositionViews();
    renderer_.SetOutputRect(nullptr);
  }
  win::Sleep(1);
}

void CCoreScreen::SetActiveViewCount(int count) {
  // Also the upper bound for selecting and toggling cameras, so a count of 0 turns those requests
  // away as well.
  activeViews_ = count;
  for (int i = 0; i < channels_.viewCount(); ++i) {
    if (channel::CChannelView* view = channels_.view(i)) view->SetEnabled(i < count);
  }
  window_.update();
}

void CCoreScreen::RepositionViews() {
  for (int i = 0; i < channels_.viewCount(); ++i) {
    channel::CChannelView* view = channels_.view(i);
    if (view == nullptr) continue;
    // Views without a cell on this page are placed too, with no rectangle and cell -1, so none
    // keeps its place from the previous page.
    const int cell = layout_.CellOfCamera(i);
    if (cell >= 0) {
      const channel::Rect rect = layout_.CellRect(cell);
      view->Place(&rect, i, cell, !overlay());
    } else {
      view->Place(nullptr, i, -1, false);
    }
  }
  if (!overlay()) LinkMirror();
  // The board is told the split and page the views now show.
  if (overlayWnd_) overlayWnd_->Refresh();
}

void CCoreScreen::LinkMirror() {
  channel::CChannelView* spare = channels_.view(kSpareView);
  if (currentSplit_ != 33 || spare == nullptr) return;
  channel::CChannelView* mirrored = channels_.view(mirroredCamera_);
  if (mirrored == nullptr) return;
  // The other views are unlinked first, so that a single view feeds the spare one.
  for (int i = 0; i < kSpareView; ++i) {
    channel::CChannelView* view = channels_.view(i);
    if (view != nullptr && view != mirrored) view->SetMirror(nullptr);
  }
  mirrored->SetMirror(spare);
  mirrored->Draw(0, nullptr, 0, 0, 0, 0);
}

bool CCoreScreen::CameraShows(int camera) const {
  // The range test comes first, so NextPage can pass on whatever number a cell holds.
  if (camera < 0 || camera >= channels_.viewCount() || channels_.at(camera) == nullptr)
    return false;
  if (const channel::CChannelView* view = channels_.view(camera); view && view->noRight())
    return false;
  return layout_.CellOfCamera(camera) >= 0;
}

void CCoreScreen::SelectCameraQuietly(int camera) {
  if (camera >= 0 && camera < activeViews_) selectedCamera_ = camera;
}

void CCoreScreen::SelectCamera(int camera) {
  if (camera < 0 || camera >= activeViews_) return;
  // Stored before the notice, so a handler that asks for the selected camera gets the new one.
  selectedCamera_ = camera;
  notify_(WM_CAMERA_SELECTED, camera, 0);
  selected_();
}

// Until SetPtz is called no camera can be moved, and PtzMove does nothing.
bool CCoreScreen::CanMoveCamera(int camera) { return ptz_ != nullptr && ptz_->CanMove(camera); }

void CCoreScreen::PtzMove(int direction, int start, int camera) {
  if (ptz_ != nullptr) ptz_->Move(direction, start, 0, camera);
}

void CCoreScreen::SetStreamSize(int camera, int width, int height) {
  // Sizes reported before SetNetLens are dropped.
  if (netLens_ != nullptr) netLens_->SetPosition(camera, width, height);
}

}  // namespace recorder
