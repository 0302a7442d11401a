#pragma once
// CChannelView: the window of one channel in the split screen, a thin view
// over the channel's CChannelRecorder. It draws each preview picture (or the
// blue no-video cell, the connection state of a network camera, the logo)
// with the camera's title, privacy masks and highlight into its own picture
// of the cell's size, and shows that picture whole when it paints, so a
// picture is never seen half drawn; a board picture taken for the screen is
// drawn when the cell paints, straight into the window's backing store
// where the cell lies whole and uncovered. It keeps the last 24-bit picture for
// repainting, repeats itself in the spare view when it is mirrored there,
// and turns mouse drags into pan/tilt/zoom moves.
//
// OnPreviewFrame and TakePicture come on the board's threads; TakePicture
// only keeps the newest picture of a cell on the screen, which the
// renderer's draw pacer has drawn on the user-interface thread with the
// other views' new pictures once a screen refresh, so that neither a slow
// paint nor a hidden cell costs the board. Placing, drawing, painting and
// the mouse run on the user-interface thread. The view's lock guards its
// pictures.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "recorder/channel/channel_recorder.h"
#include "recorder/channel/draw_pacer.h"
#include "recorder/channel/overlay_text_manager.h"
#include "recorder/channel/renderer.h"
#include "recorder/channel/screen_layout.h"

namespace channel {

// What the view asks of the recorder core.
class IViewHost {
 public:
  virtual ~IViewHost() = default;
  virtual void SelectCamera(int camera) = 0;
  // The user may move the camera (right bit 8) and it has pan/tilt.
  virtual bool CanMoveCamera(int camera) = 0;
  // start 1 starts moving in the direction, 0 stops.
  virtual void PtzMove(int direction, int start, int camera) = 0;
  // kind 0 left double click (one-camera view), 1 right (swap with the big cell).
  virtual void ToggleCameraView(int channel, int kind) = 0;
  // The cell size a network camera's stream should have.
  virtual void SetStreamSize(int camera, int width, int height) = 0;
};

class CChannelView : public QWidget, public IPacedView {
 public:
  static constexpr int kPtzTimerMs = 25;
  static constexpr int kNoVideoText = 76;
  static constexpr const char* kNoRightText = "NO RIGHT";

  CChannelView(QWidget* parent, CChannelRecorder& recorder, CRenderer* renderer,
               IViewHost* host);
  ~CChannelView() override;

  // Keeps the rectangle (empty when null or not visible), moves there and
  // makes a picture of the cell's size; stores camera number and layout
  // position; clears the mirror; repaints.
  void Place(const Rect* rect, int cameraNumber, int position, bool visible);
  void SetEnabled(bool enabled);
  void SetStoreOnly(bool storeOnly);
  // The spare view repeats this view, or nothing (null).
  void SetMirror(CChannelView* spare);
  // A set request is ignored during video loss.
  void SetHighlight(bool on);
  bool highlighted() const { return highlight_; }
  // A camera the current user may not see: the cell shows neither picture
  // nor title, only the "no right" text. What is recorded and published is
  // not touched. A spare view follows the view it repeats.
  void SetNoRight(bool noRight);
  bool noRight() const { return noRight_; }

  // Publishes through the recorder and keeps a copy of a 24-bit picture
  // when `keep` is set. True when the view should be drawn. The overlay
  // burns its text into a `writable` picture only; a picture that is not
  // writable is taken where the feed holds it (TakePicture of the caller's
  // picture), which the feed then holds while the cell is on the screen.
  bool OnPreviewFrame(int loss, int width, int height, int pixelFormat, uint32_t length,
                      uint8_t* data, bool keep, int connectionState, const QuadPart& part = {},
                      bool writable = true);
  // Takes the picture (swapping buffers with `picture`) to be drawn on the
  // user-interface thread, when the cell or its mirror is on the screen.
  void TakePicture(std::vector<uint8_t>& picture, int width, int height, int pixelFormat);
  // The same for a picture the caller keeps and has just published through
  // OnPreviewFrame: read where the feed holds it, or else copied, only when
  // it is taken.
  void TakePicture(const uint8_t* picture, uint32_t length, int width, int height,
                   int pixelFormat);
  // Draws a picture into the cell, or with no data from the held picture,
  // and asks for a repaint.
  void Draw(int source, const uint8_t* data, int width, int height, int pixelFormat,
            uint32_t length);

  CChannelRecorder& recorder() { return recorder_; }
  // The text drawn over the picture when it is not burnt into it (null: none).
  void SetTextOverlay(COverlayTextManager* text) { text_ = text; }
  int cameraNumber() const { return cameraNumber_; }
  int position() const { return position_; }
  // The cell as last drawn (for tests and screenshots).
  QImage CellPicture();
  // Over the overlay board's picture: what the cell shows but the picture
  // and its background (titles, texts, masks, border).
  void DrawOverBoard(QPainter& painter, const QRect& target);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // A picture the view keeps: its own bytes, or where the feed holds it.
  struct HeldPicture {
    int width = 0, height = 0, pixelFormat = 0;
    std::vector<uint8_t> data;
    sharedfeed::PublishedPicture fed;  // when set, the picture (not `data`)
    const uint8_t* bytes() const { return fed ? fed.data() : data.data(); }
    uint32_t length() const {
      return fed ? fed.length() : static_cast<uint32_t>(data.size());
    }
  };

  // The channel whose state the cell shows: this one, or the mirrored one.
  CChannelRecorder& Shown();
  bool ShownWithoutRight() const;
  uint16_t StatusToDraw();
  // The shown picture drawn with `draw` (data, width, height, pixel format,
  // length), the lock held; one the feed holds is drawn again while the
  // feed writes over it during the drawing.
  template <typename DrawPicture>
  void DrawShown(DrawPicture&& draw);
  // The taken picture becomes the one the cell shows, the mirror's with it:
  // painted into the window at once where it can, else in the next paint.
  bool DrawTaken() override;
  // The shown picture painted straight into the window's backing store, its
  // area handed to the pacer's flush, without a paint event; only for a
  // cell wholly on the screen with nothing over it (else false, nothing
  // painted: the paint event paints around what covers it).
  bool PaintIntoWindow();
  // No widget over the cell: no child of its own shown, and at every level
  // up to the window, inside its parent with no later sibling shown over it.
  bool Uncovered() const;
  bool HasTaken() const override;
  // Draws the cell into `cell` (the cell's own picture, or the window's
  // rows where the cell lies), the lock held: the picture straight into its
  // pixels, and the marks of a plain picture too; the rest with the painter
  // `open` gives (over the same pixels, the cell at its origin), asked for
  // only then, or else with a painter of its own. `intoWindow`: the rows
  // are the window's, not read again here before the next picture.
  void DrawCell(QImage& cell, const uint8_t* data, int width, int height, int pixelFormat,
                uint32_t length, const std::function<QPainter&()>& open, bool intoWindow);
  void DrawCell(QImage& cell, const uint8_t* data, int width, int height, int pixelFormat,
                uint32_t length);
  void DrawNoRight(QPainter& painter, const QRect& target);
  // Everything over the picture, the lock held.
  void DrawMarks(QPainter& painter, const QRect& target, uint16_t status);
  // Over a picture whose cell shows only its title and border, those marks
  // straight into the pixels, without a painter; false (nothing drawn) when
  // the cell shows more or its title was not stamped yet.
  bool DrawPlainMarks(QImage& cell, uint16_t status);
  // The text manager's text goes over the picture (not burnt into it).
  bool DrawsTextOver(bool boardDraws) const;
  // The title over this view's picture of `camera` (none: its number only);
  // its text for Qt is made again only when the title changes. The lock held.
  const QString& TitleOf(const dvr::config::tagCAMERA_CONFIG* camera);
  // The cell's own picture made to show the newest picture, the lock held.
  void BringCellUpToDate();
  // The window's rows under the cell, when this paint goes whole into the
  // window's backing store; else a null image.
  QImage WindowArea(const QPaintEvent& event) const;
  void RequestRepaint();
  // The cell or its mirror is on the screen: pictures are taken.
  bool Taking() const;
  // Fills the taken picture when the cell or its mirror is on the screen.
  template <typename Fill>
  void TakeInto(int width, int height, int pixelFormat, Fill&& fill);
  void OnPtzTimer();
  void StopDrag();

  CChannelRecorder& recorder_;
  CRenderer* renderer_;
  IViewHost* host_;
  COverlayTextManager* text_ = nullptr;
  // Set on the user-interface thread, read by the drawing capture threads.
  std::atomic<CChannelView*> mirror_{nullptr};        // the spare view repeating this one
  std::atomic<CChannelView*> mirroredFrom_{nullptr};  // the view this spare repeats

  mutable std::mutex lock_;
  QImage cell_;
  CRenderer::TitleStamp titleStamp_;
  std::string titleSource_;  // the title TitleOf gave last
  QString title_;            // the same, as Qt's text
  QFont markFont_;  // the titles' and texts' font at the cell's height
  HeldPicture held_;
  HeldPicture taken_;  // the newest picture from TakePicture, not drawn yet
  bool pictureTaken_ = false;
  HeldPicture shown_;  // the picture drawn at the next paint
  // cell_ shows what the view last drew; when false, shown_ is newer and
  // the paint draws it.
  bool cellCurrent_ = true;
  Rect rect_{};
  int cameraNumber_ = -1;
  int position_ = -1;
  std::atomic<int> lastSource_{-1};
  std::atomic<bool> highlight_{false};
  std::atomic<bool> noRight_{false};
  std::atomic<bool> repaintPending_{false};
  std::atomic<bool> onScreen_{false};

  QTimer ptzTimer_;
  QPoint dragStart_;
  QPoint dragOffset_;
  bool leftDrag_ = false;
  bool rightDrag_ = false;
  int direction_ = -1;
};

}  // namespace channel
