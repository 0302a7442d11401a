#pragma once
// CDrawPacer: draws the newest pictures of all the views of a window
// together, once a screen refresh: each view paints straight into the
// window where it can, or asks the repaint manager, which then paints every
// cell with a new picture in one pass; what was painted straight goes to
// the screen in one flush a window. A view with a picture to draw asks from
// any thread; the pacer wakes on the user-interface thread, ticks at the
// screen's refresh rate while pictures come faster than that, and sleeps
// when a tick finds none; pictures that come in bursts further apart than a
// refresh are drawn once a burst, the pacer asleep in between.

#include <atomic>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

#include "recorder/channel/window_flush.h"

namespace channel {

// A view the pacer draws.
class IPacedView {
 public:
  virtual ~IPacedView() = default;
  // User-interface thread: draws the picture taken since the last call,
  // into the window (its area given to the pacer's flush) or through a
  // repaint. False when there was none.
  virtual bool DrawTaken() = 0;
  // Any thread: a picture is waiting for DrawTaken.
  virtual bool HasTaken() const = 0;
};

class CDrawPacer {
 public:
  CDrawPacer();
  CDrawPacer(const CDrawPacer&) = delete;
  CDrawPacer& operator=(const CDrawPacer&) = delete;

  // User-interface thread.
  void Add(IPacedView* view);
  void Remove(IPacedView* view);
  // Any thread, after a view's picture was taken.
  void Request();
  // User-interface thread, while a tick draws: what a view painted straight
  // into a window, put on the screen once the tick has drawn every view.
  CWindowFlush& flush() { return flush_; }

 private:
  void Wake();
  void Tick();
  int IntervalMs() const;

  std::vector<IPacedView*> views_;
  std::atomic<bool> awake_{false};
  bool ticking_ = false;  // user-interface thread
  QTimer timer_;
  QElapsedTimer lastDraw_;  // from the start of the last tick that drew
  CWindowFlush flush_;
};

}  // namespace channel
