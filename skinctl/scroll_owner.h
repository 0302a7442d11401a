#pragma once
// What a skinned scroll bar drives: the scroll position and limit of its
// owner on one axis, steps by line and by page, and a scroll by an amount.

#include <Qt>

namespace skinctl {

class ScrollOwner {
 public:
  enum Step { kLineBack = 0, kLineForward = 1, kPageBack = 2, kPageForward = 3 };

  virtual ~ScrollOwner() = default;
  virtual int ScrollPosition(Qt::Orientation axis) const = 0;
  virtual int ScrollLimit(Qt::Orientation axis) const = 0;
  virtual void ScrollStep(Qt::Orientation axis, Step step) = 0;
  // Moves the position by `amount` of the owner's own units (rows, pixels).
  virtual void ScrollBy(Qt::Orientation axis, int amount) = 0;
};

}  // namespace skinctl
