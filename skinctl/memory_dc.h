#pragma once
// An off-screen drawing context: everything painted through it goes into an
// image of the target rectangle's size, and the finished picture reaches the
// target in one step when the object goes out of scope. Created on the stack
// at the start of a paint; drawing outside the rectangle is lost.
//
// The picture's origin is the target rectangle's top-left corner: painting at
// (0, 0) lands at rect.topLeft() on the target (the skinned controls always
// pass a client rectangle at 0, 0).

#include <QImage>
#include <QPainter>
#include <QRect>

namespace skinctl {

class CMemoryDC : public QPainter {
 public:
  CMemoryDC(QPainter& target, const QRect& rect);
  ~CMemoryDC();
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

 private:
  QImage image_;
  QPainter& target_;
  QRect rect_;
};

}  // namespace skinctl
