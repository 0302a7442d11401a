#pragma once
// CSplashScreenEx: the start-up picture of the desktop programs, a frameless
// topmost tool window showing a picture with a line of status text over it.
// It fades in and out where the window system supports window opacity (else
// it plainly shows and hides), hides itself after a time-out (0: never) or,
// with kSplashHideOnInput, on a key or click addressed to it, which is then
// consumed; a press elsewhere drags it. Create it with new: Destroy closes
// the window and the object deletes itself.

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

#include "platform/facekit/skin_types.h"
#include "skinctl/splash_geometry.h"

class QPropertyAnimation;

namespace skinctl {

class CSplashScreenEx : public QWidget {
 public:
  static constexpr int kDefaultTimeoutMs = 2000;
  static constexpr int kFadeInMs = 500, kFadeOutMs = 200;

  CSplashScreenEx();

  bool Create(QWidget* parent, const std::string& text, int timeoutMs, int style);
  // The bundled picture, or one read from a file; false when it cannot be
  // read (the file variant then keeps the previous picture).
  bool SetBitmap(const QImage& picture);
  bool SetBitmapFile(const std::string& path);
  // Size in tenths of a point; style bits 0x01 bold, 0x02 italic, 0x04 underline.
  void SetTextFont(const std::string& face, int tenthsOfPoint, int style);
  void SetTextDefaultFont();
  void SetText(const std::string& text);
  void SetTextColor(facekit::ColorRef color);
  void SetTextRect(const QRect& rect);
  void SetTextFormat(int format) { format_ = format; }
  void Show();
  void Hide();
  void Destroy();

  int Style() const { return style_; }
  const QRect& TextRect() const { return textRect_; }
  QPoint Position() const { return position_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool TakePicture(const QImage& picture);
  void Fade(double from, double to, int ms, bool hideAtEnd);
  static bool IsInputPress(const QEvent& event);

  QPointer<QWidget> parent_;
  QImage picture_;
  QFont font_;
  int style_ = 0;
  int timeoutMs_ = kDefaultTimeoutMs;
  QString text_;
  QRect textRect_{0, 0, 0, 0};
  int format_ = kSplashDefaultFormat;
  facekit::ColorRef textColor_ = 0;
  QPoint position_{0, 0};
  QPoint dragFrom_;
  QTimer timeout_;
  QPointer<QPropertyAnimation> fade_;
};

}  // namespace skinctl
