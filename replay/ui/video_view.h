#pragma once
// CVideoView: one screen of the display. It keeps a copy of its last frame
// (the picture as shown and, when the frame carries an overlay text, a
// clean copy) and paints it stretched to the view with the caption and the
// burnt-in text; without a frame it shows the logo and its number.

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

#include "replay/image_filters.h"

#include "platform/captioner/captioner.h"
#include "platform/recstore/records.h"

namespace replay {

class CDisplayManager;

// A frame as a view keeps it.
struct ShownFrame {
  recstore::tagSAVEPARAM header{};
  QImage picture;  // RGB888
  std::string caption;
  recstore::tagTEXT_HEADER textHeader{};
  std::string text;
  recstore::tagDB_DATA_POS position{};
};

class CVideoView : public QWidget {
 public:
  CVideoView(QWidget* parent, CDisplayManager& manager, int number);

  void StoreFrame(const ShownFrame& frame);
  void ClearFrame();
  // The frame's picture replaced (an improved picture); nothing without a frame.
  void ReplacePicture(const QImage& picture);
  bool HasFrame() const { return hasFrame_; }
  const ShownFrame& frame() const { return frame_; }
  // The text bytes of the frame; false when there are none.
  bool GetText(std::string& text) const;
  bool HasOverlayText() const;

  int viewNumber() const { return viewNumber_; }
  void SetViewNumber(int number) { viewNumber_ = number; }
  bool selected() const { return selected_; }
  void SetSelected(bool selected);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CDisplayManager& manager_;
  const int camera_;
  int viewNumber_ = -1;
  bool hasFrame_ = false;
  bool selected_ = false;
  ShownFrame frame_;
  std::optional<QRect> region_;  // being chosen, in view co-ordinates
  captioner::CCaptioner captioner_;  // keeps a text that stays from frame to frame
};

// A rectangle of a view in co-ordinates of a picture shown stretched over it,
// clipped to the picture; right and bottom excluded.
PixelRect ViewToPicture(const QRect& area, QSize view, QSize picture);

// Burns a frame's overlay text into its picture: the text header's font,
// colour and place, clipped to the picture (in 32-bit RGB from then on).
void BurnOverlayText(QImage& picture, const recstore::tagTEXT_HEADER& header, const std::string& text);
void BurnOverlayText(captioner::CCaptioner& captioner, QImage& picture,
                     const recstore::tagTEXT_HEADER& header, const std::string& text);

}  // namespace replay
