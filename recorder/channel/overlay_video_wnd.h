#pragma once
// COverlayVideoWnd: the window the live-video overlay board draws all
// cameras' live pictures into ("OverlayWnd"). The board's library makes the
// widget; this window watches its events (paint: the key colour first, the
// board draws over it; the mouse: selection, one-camera view, pan/tilt/zoom
// drags), lays it on the split screen and tells the board the split, first
// camera and colours. Every call does nothing (or gives 0, or -1 for a
// getter) while the window is not created. User-interface thread only.

#include <filesystem>
#include <functional>
#include <optional>

#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "common/config/camera_config.h"
#include "platform/boards/qb16_board.h"
#include "recorder/channel/channel_view.h"
#include "recorder/channel/screen_layout.h"

namespace channel {

class COverlayVideoWnd : public QObject {
 public:
  static constexpr const char* kWindowName = "OverlayWnd";
  static constexpr int kPtzTimerMs = 25;  // timer 707
  static constexpr QRgb kKeyColour = 0xFF100010;  // RGB(16, 0, 16)

  // `boardFolder`: where the board's library lies (the program folder when
  // empty). `showView` shows a camera's view (it may have been hidden).
  explicit COverlayVideoWnd(std::filesystem::path boardFolder = {},
                            std::function<void(int camera)> showView = {});
  ~COverlayVideoWnd() override;

  // 1 at once when created already; 0 when the board's window cannot be
  // made. Cameras below the channel count whose four overlay colours are all
  // set pass them to the board.
  int Create(QWidget* parent, IViewHost* host, int videoStandard, CScreenLayout* layout,
             int channelCount, const dvr::config::tagCAMERA_CONFIG* cameras);
  void Destroy();
  bool created() const { return created_; }
  // Draws the views' titles and texts over the board's pictures, on a layer
  // above them (the core's RedrawViews).
  void SetViewPainter(std::function<void(QPainter&)> paint) { paintViews_ = std::move(paint); }

  // The board's division and first camera for a split of the table, the
  // window laid on the layout's screen rectangle with this split's offset.
  void SetSplit(int split, int page);
  void Refresh();
  // To the rectangle's corner (or the layout's screen rectangle's), its size
  // plus the overlay offset, clipped to the rectangle's size.
  void Place(const Rect* rect = nullptr);
  int Start();
  int Stop();
  // -1: the board redraws, the whole window is keyed and repainted; a
  // camera: its cell is repainted.
  void Invalidate(int camera);
  // The rectangle grown by 2 pixels on every side, or the whole window,
  // keyed on the next paint.
  void FillKey(const Rect* rect = nullptr);

  void SetBrightness(int camera, int value);
  void SetContrast(int camera, int value);
  void SetHue(int camera, int value);
  void SetSaturation(int camera, int value);
  int GetColor(int camera, int* brightness, int* contrast, int* saturation, int* hue) const;

  // The camera's cell (the layout's cells lie from the screen's corner,
  // where this window lies), or none.
  std::optional<Rect> CellRect(int camera) const;
  QWidget* window() const { return window_.data(); }
  const boards::CQB16Board& board() const { return board_; }
  Offset overlayOffset() const { return offset_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The camera whose cell holds a point of this window, or -1.
  int CameraAt(QPoint point) const;
  void OnPress(QPoint point, Qt::MouseButton button);
  void OnPtzTimer();
  void StopDrag();

  boards::CQB16Board board_;
  std::function<void(int)> showView_;
  std::function<void(QPainter&)> paintViews_;
  QPoint dragStart_;
  QPoint dragOffset_;
  bool leftDrag_ = false;
  bool rightDrag_ = false;
  int direction_ = -1;
  int dragCamera_ = -1;
  IViewHost* host_ = nullptr;
  QPointer<QWidget> window_;
  QWidget* titles_ = nullptr;  // a child of the board's widget
  CScreenLayout* layout_ = nullptr;
  Offset offset_;
  bool created_ = false;
  QTimer ptzTimer_;
};

}  // namespace channel
