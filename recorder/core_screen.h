#pragma once
// CCoreScreen: what the core window shows: the split and its page, the one-
// camera view and the way back, swaps into the big cells, the spare view of
// split 33, the screen size, the views' places and which views take
// pictures; and the views' own requests (selection, double clicks). The
// board is told which cameras the preview shows.
//
// User-interface thread; the layout lock keeps the board's preview stop
// apart from a layout change.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include <QRect>
#include <QWidget>

#include "common/config/system_config.h"
#include "platform/boards/capture_board.h"
#include "recorder/channel/channel_ports.h"
#include "recorder/channel/overlay_video_wnd.h"
#include "recorder/channel/renderer.h"
#include "recorder/channel/screen_layout.h"
#include "recorder/channel_set.h"
#include "recorder/core_ptz.h"
#include "recorder/frame_router.h"

namespace recorder {

class CCoreScreen : public channel::IViewHost {
 public:
  // Tells the owner at once (SendMessage).
  using Notify = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

  // `window` is the core window the views live in; `selected` runs after
  // each selection of a camera.
  CCoreScreen(QWidget& window, boards::CCaptureBoard& board, channel::CRenderer& renderer,
              CChannelSet& channels, Notify notify, std::function<void()> selected);

  // The position file (written with the default layout when missing) and
  // the three screen rectangles.
  void InitLayout(const dvr::config::tagSYSTEM_CONFIG* system);
  // The PTZ operations the views' drags reach.
  void SetPtz(CCorePtz* ptz) { ptz_ = ptz; }
  // The network cameras told their cells' sizes.
  void SetNetLens(CCoreNetLens* netLens) { netLens_ = netLens; }
  // The router told whether split 4 shows (network pictures are cut then).
  void SetFrameRouter(CFrameRouter* router) { router_ = router; }
  // The first split and the screen size of the system record.
  void ChooseFirstScreen();
  // No split shows (the views are gone).
  void Clear() { ShowSplit(-1); }

  int SetSplit(int split, int page);
  int NextPage(bool skipEmpty);
  // The page that shows the camera, below split 32; 1 when the page changed.
  int SetPage(int camera);
  void ShowCameraAlone(int camera);
  void SetScreenSize(int mode);
  // Moves the core window to the rectangle (left, top, right, bottom in the
  // main window) and lays the current split out again there: the cells stay
  // those the position file gives the current screen size.
  void MoveTo(int left, int top, int right, int bottom);
  void SetActiveViewCount(int count);
  void RepositionViews();
  // The overlay board's window follows every layout of the views (none: no board).
  void SetOverlayWindow(channel::COverlayVideoWnd* window) { overlayWnd_ = window; }
  void HighlightView(int camera);
  // The split and page to come back to (the one-camera view's way back, the
  // layout kept across a settings upload), and the way back: 1 when a
  // remembered split was shown.
  void RememberSplit(int split, int page);
  int RestoreSplit();
  int rememberedSplit() const { return rememberedSplit_; }
  // A camera shows when it has a view on the current page that is not hidden.
  bool CameraShows(int camera) const;

  // channel::IViewHost.
  void SelectCamera(int camera) override;
  // The same without the notice to the panel and the buzzer.
  void SelectCameraQuietly(int camera);
  bool CanMoveCamera(int camera) override;
  void PtzMove(int direction, int start, int camera) override;
  void ToggleCameraView(int camera, int kind) override;
  void SetStreamSize(int camera, int width, int height) override;

  channel::CScreenLayout& layout() { return layout_; }
  const channel::CScreenLayout& layout() const { return layout_; }
  std::recursive_mutex& layoutLock() { return layoutLock_; }
  int currentSplit() const { return currentSplit_; }
  int screenSizeMode() const { return screenSize_; }
  int activeViewCount() const { return activeViews_; }
  int selectedCamera() const { return selectedCamera_; }
  int mirroredCamera() const { return mirroredCamera_; }
  bool firstScreenSet() const { return firstScreenSet_; }

  // The three screen rectangles (small, large, full) the views fill, as
  // the default position file lays them out.
  static QRect DefaultScreenRect(int size);

 private:
  // After a split or page change: the selected camera stays when the page
  // shows it, else the page's first camera is selected.
  void KeepSelectionOnPage();
  // In split 33 the spare view repeats the mirrored camera's view.
  void LinkMirror();
  void ShowSplit(int split);
  bool overlay() const { return system_ != nullptr && system_->overlayBoard != 0; }

  QWidget& window_;
  boards::CCaptureBoard& board_;
  channel::CRenderer& renderer_;
  CChannelSet& channels_;
  channel::COverlayVideoWnd* overlayWnd_ = nullptr;
  Notify notify_;
  std::function<void()> selected_;
  const dvr::config::tagSYSTEM_CONFIG* system_ = nullptr;
  CCorePtz* ptz_ = nullptr;
  CCoreNetLens* netLens_ = nullptr;
  CFrameRouter* router_ = nullptr;

  channel::CScreenLayout layout_;
  std::array<QRect, 3> screenRects_{};
  int screenSize_ = 0;
  int currentSplit_ = -1;
  std::atomic<int> activeViews_{4};
  std::atomic<int> selectedCamera_{0};  // read by the capture threads' live sound
  int mirroredCamera_ = 0;
  int rememberedSplit_ = -1;
  int rememberedPage_ = -1;
  bool firstScreenSet_ = false;
  std::recursive_mutex layoutLock_;
};

}  // namespace recorder
