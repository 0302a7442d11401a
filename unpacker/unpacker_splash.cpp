#include "unpacker/unpacker_splash.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace unpacker {

namespace {

constexpr int kSplashStyle = 0x0F;  // fade in, fade out, shadow, centred on the screen
constexpr int kTextFormat = 37;     // centred on one line, vertically centred

}  // namespace

CUnpackerSplash* CUnpackerSplash::Open() {
  auto* splash = new CUnpackerSplash();
  splash->Create(nullptr, "Loading...", 0, kSplashStyle);
  splash->SetBitmap(SplashPicture());
  splash->SetTextFont("Impact", 100, 0);
  splash->SetTextRect(QRect(QPoint(20, 34), QPoint(240, 56)));
  splash->SetTextColor(0xFFFFFF);
  splash->SetTextFormat(kTextFormat);
  splash->Show();
  return splash;
}

void CUnpackerSplash::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CUnpackerSplash::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

QImage SplashPicture() {
  QImage picture(260, 90, QImage::Format_RGB32);
  QPainter p(&picture);
  QLinearGradient shade(0, 0, 0, 90);
  shade.setColorAt(0, QColor(24, 40, 72));
  shade.setColorAt(1, QColor(6, 10, 20));
  p.fillRect(picture.rect(), shade);
  // A strip of film along the top and the bottom edge.
  p.fillRect(0, 0, 260, 16, QColor(12, 12, 12));
  p.fillRect(0, 74, 260, 16, QColor(12, 12, 12));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(210, 210, 200));
  for (int x = 6; x < 260; x += 18) {
    p.drawRoundedRect(x, 4, 9, 8, 2, 2);
    p.drawRoundedRect(x, 78, 9, 8, 2, 2);
  }
  p.setPen(QColor(120, 160, 220));
  p.drawLine(20, 58, 240, 58);
  return picture;
}

}  // namespace unpacker
