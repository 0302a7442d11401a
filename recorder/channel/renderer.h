#pragma once
// CRenderer: draws the live pictures and the decorations of the split
// screen with QPainter, into each view's own picture (a QImage that the
// view then shows whole, so that nothing tears). In overlay mode (display
// mode bit 0) pictures of 2 bytes a pixel go to the display library's
// overlay surface instead, which shows where the screen is painted in the
// key colour.
//
// Drawing into distinct pictures may run on several threads at once (the
// conversion keeps no state between pictures); the display-library calls
// are serialised by the renderer's lock. The views it draws for share its
// draw pacer, which draws their new pictures together once a refresh.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include "platform/codecs/argb_scaler.h"
#include "recorder/channel/draw_pacer.h"

class QFont;
class QPainter;
class QWidget;
namespace boards {
class CSurfacerBinding;
}

namespace channel {

// True while a program named "WebGate" runs.
bool IsWebGateRunning();

// A Windows colour value (0x00BBGGRR).
QColor FromColorRef(uint32_t colour);

class CRenderer {
 public:
  static constexpr int kChannels = 33;
  static constexpr uint32_t kKeyColour = 0x100010;  // RGB(16, 0, 16)
  static constexpr int kDrawDibOnly = 4;

  // libraryFolder: where the display library is bound from (the program
  // folder when empty); pictureFolder: where "logo.bmp" and "rlogo%d.bmp"
  // lie (the current directory when empty).
  explicit CRenderer(std::function<bool()> webGateRunning = IsWebGateRunning,
                     std::filesystem::path libraryFolder = {},
                     std::filesystem::path pictureFolder = {});
  ~CRenderer();
  CRenderer(const CRenderer&) = delete;
  CRenderer& operator=(const CRenderer&) = delete;

  // 1 when ready, 0 when overlay mode was asked for (with the web gate
  // running) and the display library could not be bound or opened. A second
  // call closes first.
  int Init(QWidget* window, int displayMode, int videoStandard, bool channels32);
  void Close();

  void SetSplit(int split);
  // Overlay mode: the surface shows there; otherwise the rectangle is kept
  // moved to (0, 0). Null: the window's whole client area.
  void SetOutputRect(const QRect* rect);

  // A camera title drawn once into a picture of its own and shown from
  // there until its text, colour or font change (a view keeps one; drawing
  // the outlined text anew for every picture would cost more than the
  // picture).
  struct TitleStamp {
    QString text;
    bool recording = false;
    bool outline = false;
    int pixelSize = 0;
    QImage image;
    // Made for that text, colour and font size.
    bool Shows(const QString& title, bool recorded, bool outlined, int size) const;
    // The stamp's pixels asked for ahead of its use: a cell's stamp was
    // last read a picture ago and has left the caches since.
    void Prefetch() const;
  };

  void PaintBackground(QPainter& painter, const QRect* rect);
  // A picture converted and scaled straight into the whole of a view's
  // picture (no painter may be open on it). Pixel format 0: 24-bit B, G, R,
  // bottom row first; 1: U Y V Y, top row first. True when the picture was
  // drawn; false when a length short of the size drew nothing, or in overlay
  // mode a picture of 2 bytes a pixel went to the display library's surface
  // (the view shows the key colour there).
  // `streamed` rows may be written past the processor's caches.
  bool DrawPicture(QImage& cell, int channel, int position, int pixelFormat, const uint8_t* data,
                   int width, int height, uint32_t length, codecs::StreamedRows streamed = {});
  void DrawTitle(QPainter& painter, const QRect& rect, const QString& text, bool recording,
                 bool outline, TitleStamp& stamp);
  // The title at the top-left corner of a view's picture straight from its
  // stamp, without a painter: the same pixels as DrawTitle. False (nothing
  // drawn) when the stamp is not made for that title yet.
  bool StampTitle(QImage& cell, const QString& text, bool recording, bool outline, int pixelSize,
                  const TitleStamp& stamp);
  // Gives the number of lines of that font that fit below the text's corner.
  int DrawOverlayText(QPainter& painter, const QRect& rect, float xFraction, float yFraction,
                      QColor colour, const QString& text, const QFont& font);
  void DrawNoVideo(QPainter& painter, const QRect& rect, const QString& text, bool noFill);
  // fillColour: a Windows colour value, or -1 for no fill. flags: Qt alignment.
  void DrawCenteredText(QPainter& painter, const QRect& rect, const QString& text, QColor colour,
                        int flags, int64_t fillColour);
  void DrawLogo(QPainter& painter, int channel, const QRect& rect);
  void DrawHighlight(QPainter& painter, const QRect& rect, bool on);
  void DrawBorder(QPainter& painter, const QRect& rect);
  // The same border around the whole of a view's picture, without a painter.
  void DrawBorder(QImage& cell);
  void FillMask(QPainter& painter, const QRect& rect);
  // A view's picture, in the screen's own format (32 bits a pixel), so that
  // showing it is a plain copy.
  QImage CreateViewBitmap(int width, int height) const;

  bool initialised() const { return initialised_; }
  int displayMode() const { return displayMode_; }
  int requestedMode() const { return requestedMode_; }
  bool overlayActive() const { return overlayActive_; }
  bool overlayMode() const { return (displayMode_ & 1) != 0; }
  boards::CSurfacerBinding* surface() { return surface_.get(); }
  CDrawPacer& pacer() { return pacer_; }

 private:
  int OpenOverlay(int videoStandard, bool channels32, int displayMode);
  void CloseOverlay();

  std::function<bool()> webGateRunning_;
  std::filesystem::path libraryFolder_;
  std::filesystem::path pictureFolder_;
  std::mutex lock_;
  QWidget* window_ = nullptr;
  bool initialised_ = false;
  QImage logo_;
  std::unique_ptr<boards::CSurfacerBinding> surface_;
  bool overlayActive_ = false;
  QRect outputRect_;
  int videoStandard_ = 0;
  int requestedMode_ = -1;
  int displayMode_ = kDrawDibOnly;
  CDrawPacer pacer_;
};

}  // namespace channel
