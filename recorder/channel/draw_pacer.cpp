#include "recorder/channel/draw_pacer.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

namespace channel {

CDrawPacer::CDrawPacer() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
}

void CDrawPacer::Add(IPacedView* view) { views_.push_back(view); }

void CDrawPacer::Remove(IPacedView* view) { std::erase(views_, view); }

void CDrawPacer::Request() {
  if (!awake_.exchange(true))
    QMetaObject::invokeMethod(&timer_, [this] { Wake(); }, Qt::QueuedConnection);
}

int CDrawPacer::IntervalMs() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double hertz = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
  return static_cast<int>(1000.0 / hertz);
}

void CDrawPacer::Wake() {
  if (timer_.isActive()) return;
  const int interval = IntervalMs();
  const qint64 since = lastTick_.isValid() ? lastTick_.elapsed() : interval;
  timer_.start(static_cast<int>(std::max<qint64>(0, interval - since)));
}

void CDrawPacer::Tick() {
  lastTick_.start();
  bool drew = false;
  for (IPacedView* view : views_) drew |= view->DrawTaken();
  if (drew) {
    timer_.start(IntervalMs());
    return;
  }
  // Asleep until the next request; a picture taken while this tick looked
  // finds the pacer still awake and asks nothing, so it is looked for again.
  awake_ = false;
  if (std::any_of(views_.begin(), views_.end(), [](IPacedView* v) { return v->HasTaken(); }) &&
      !awake_.exchange(true))
    timer_.start(IntervalMs());
}

}  // namespace channel
