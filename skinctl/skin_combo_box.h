#pragma once
// CSkinComboBox: a drop-down list whose face is painted from the skin: a
// framed box 24 pixels high whatever the window's height, the current text
// and an arrow button taken from the skin bitmap (or drawn when no image is
// given). The dropped list is Qt's own.

#include <QComboBox>
#include <QImage>

#include "platform/facekit/skin_types.h"

namespace skinctl {

class CSkinComboBox : public QComboBox {
 public:
  static constexpr int kFaceHeight = 24;
  static constexpr facekit::ColorRef kDisabledBack = 0xCBA8A0;
  enum ImageMode { kImagesNeverSet = 0, kNoNormalImage = 1, kSkinImages = 2 };

  explicit CSkinComboBox(QWidget* parent = nullptr);

  void Create(const QRect& rect, QWidget* parent, int controlId);
  // False without a normal rectangle (the drawn arrow box then shows). A
  // missing pressed image is the normal one.
  bool SetBitmaps(const QImage& skin, const QRect* normal, const QRect* pressed, const QRect* mask);
  // False, and nothing changes, for a width outside 0..3.
  bool SetFrame(facekit::ColorRef color, int width);

  bool ArrowPressed() const { return pressed_; }
  ImageMode Mode() const { return mode_; }
  // The arrow button of the face, as left, top, right, bottom.
  QRect ArrowRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DrawArrowImage(QPainter& painter, const QRect& arrow);
  void DrawArrowBox(QPainter& painter, const QRect& arrow);

  bool pressed_ = false;
  facekit::ColorRef pressedArrowColor_ = 0xFFFFFF;
  facekit::ColorRef arrowColor_ = 0x0000FF;
  facekit::ColorRef frameColor_ = 0;
  int frameWidth_ = 1;
  facekit::ColorRef backColor_ = 0xFFFFFF;
  ImageMode mode_ = kImagesNeverSet;
  QImage normal_, pressedImage_, mask_;
};

}  // namespace skinctl
