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
  const qint64 since = lastDraw_.isValid() ? lastDraw_.elapsed() : interval;
  // A picture within a refresh of the last drawing: they come faster than
  // the screen refreshes, and the pacer ticks on while they do. Pictures
  // that come in bursts further apart (a board delivering all its cameras
  // at once, 30 times a second) wake it for each burst instead, so that it
  // does not tick for nothing in between. Counted from the last tick that
  // drew, not the last tick: the tick that found nothing after a burst
  // would make the next burst seem to follow within a refresh.
  ticking_ = since < interval;
  // Due now (a burst after a pause): drawn in this wake, not after another
  // turn of the event loop.
  if (since >= interval) {
    Tick();
    return;
  }
  timer_.start(static_cast<int>(interval - since));
}

void CDrawPacer::Tick() {
  QElapsedTimer started;
  started.start();
  bool drew = false;
  for (IPacedView* view : views_) drew |= view->DrawTaken();
  flush_.Flush();
  if (drew) lastDraw_ = started;
  if (drew && ticking_) {
    timer_.start(IntervalMs());
    return;
  }
  // Asleep until the next request; a picture taken while this tick looked
  // finds the pacer still awake and asks nothing, so it is looked for again
  // a refresh later.
  awake_ = false;
  if (std::any_of(views_.begin(), views_.end(), [](IPacedView* v) { return v->HasTaken(); }) &&
      !awake_.exchange(true)) {
    ticking_ = true;
    timer_.start(IntervalMs());
  }
}

}  // namespace channel
