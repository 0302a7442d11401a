#pragma once
// CWindowFlush: the areas painted straight into windows' backing stores
// (outside the repaint manager's pass), put on the screen together: each
// window once, over the rectangle that holds all its areas. What else lies
// in that rectangle is what the screen already shows.

#include <QRect>

#include <vector>

class QBackingStore;
class QWindow;

namespace channel {

class CWindowFlush {
 public:
  void Add(QBackingStore* store, QWindow* window, const QRect& area);
  void Flush();

 private:
  struct Pending {
    QBackingStore* store;
    QWindow* window;
    QRect bounds;
  };
  std::vector<Pending> pending_;
};

}  // namespace channel
