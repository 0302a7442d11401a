/*
 * Keeps at most one splash window behind a file-wide pointer: showing creates it, hiding deletes
 * it and clears the pointer so that it can be shown again. The picture is drawn once, in the
 * constructor, and painting only copies it to the window.
 */
#include "discwriter/busy_splash.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int kWidth = 103;
constexpr int kHeight = 27;

class CBusySplash : public QWidget {
 public:
  explicit CBusySplash(QWidget* owner)
      : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), picture_(kWidth, kHeight) {
    picture_.fill(QColor(255, 0, 0));
    QPainter painter(&picture_);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture_.rect(), Qt::AlignCenter, "OBLICZANIE");
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::ArrowCursor);
    setObjectName("4003");
    if (owner) {
      const QPoint centre = owner->mapToGlobal(owner->rect().center());
      // Integer halves put the corner 51 pixels left of the owner's centre and 13 above it.
      move(centre.x() - kWidth / 2, centre.y() - kHeight / 2);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

 private:
  QPixmap picture_;
};

bool g_enabled = false;
CBusySplash* g_splash = nullptr;

}  // namespace

void EnableBusySplash(bool enable) { g_enabled = g_enabled || enable; }

void ShowBusySplash(QWidget* owner) {
  if (!g_enabled || g_splash) return;
  g_splash = new CBusySplash(owner);
  g_splash->show();
  // Paints now, without waiting for an event loop that busy work on this thread would hold up.
  g_splash->repaint();
}

void HideBusySplash() {
  if (!g_splash) return;
  delete g_splash;
  g_splash = nullptr;
  if (QWidget* main = QApplication::activeWindow()) main->repaint();
}

QWidget* CurrentBusySplash() { return g_splash; }
