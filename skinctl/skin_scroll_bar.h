#pragma once
// CSkinScrollBar: a scroll bar drawn from four skin images (two arrows, a
// thumb and a track) that stands beside its owner and drives it. Clicks and
// drags become steps of the owner; after each one the bar reads the owner's
// position back and moves its thumb (SyncToOwner).
//
// A held arrow or track repeats: the press starts the delay timer (150 ms),
// whose end starts the repeat timer (100 ms); the hover timer (50 ms) watches
// the pointer leave the thumb. A click on an arrow steps on the release; a
// click on the track pages at once (vertical) or moves a line (horizontal).

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "skinctl/scroll_owner.h"

namespace skinctl {

class CSkinScrollBar : public QWidget {
 public:
  static constexpr int kVerticalStyle = 0x01;  // style bit 0
  static constexpr int kDelayMs = 150, kRepeatMs = 100, kHoverMs = 50;

  explicit CSkinScrollBar(QWidget* parent = nullptr);

  // Images are the owner's; copies are kept (Qt images share their pixels).
  bool Create(int style, const QRect& rect, QWidget* parent, ScrollOwner* owner,
              const QImage& firstArrow, const QImage& secondArrow, const QImage& thumb,
              const QImage& track);
  void SyncToOwner();

  bool Vertical() const { return !horizontal_; }
  int Thumb() const { return thumb_; }
  bool Dragging() const { return dragging_; }
  bool OverThumb() const { return overThumb_; }
  QRect ThumbRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  Qt::Orientation Axis() const { return horizontal_ ? Qt::Horizontal : Qt::Vertical; }
  int Length() const { return horizontal_ ? width() : height(); }
  int Along(const QPoint& p) const { return horizontal_ ? p.x() : p.y(); }
  QRect Span(int from, int length) const;  // a part of the bar along its axis
  QRect FirstArrow() const { return Span(0, 25); }
  QRect SecondArrow() const { return Span(Length() - 25, 25); }
  void Step(ScrollOwner::Step step);
  void OnDelay();
  void OnRepeat();
  void OnHover();
  void ScrollOwnerToThumb();
  void StartHover();

  ScrollOwner* owner_ = nullptr;
  bool horizontal_ = false;
  bool dragging_ = false, moved_ = false, overThumb_ = false;
  bool firstHeld_ = false, secondHeld_ = false, trackHeld_ = false;
  int trackPress_ = 0;
  int trackDirection_ = 0;  // 1 towards the end, 2 towards the start
  int thumb_ = 25;
  QImage firstArrow_, secondArrow_, thumbImage_, track_;
  QTimer delay_, repeat_, hover_;  // timers 2, 1 and 3
};

}  // namespace skinctl
