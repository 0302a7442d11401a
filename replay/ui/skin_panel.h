#pragma once
// CSkinPanel: an area of the main window that paints skin items and
// hit-tests the points the main window hands it (in the main window's
// client coordinates). It is no window of its own and never receives input
// itself. The default button-down and double-click set both state flags, the
// default button-up clears them; each repaints the panel's rectangle.

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace replay {

class CSkinPanel {
 public:
  virtual ~CSkinPanel() = default;

  virtual void Init(QWidget* owner, int id) {
    owner_ = owner;
    id_ = id;
  }
  virtual int GetId() const { return id_; }
  virtual void SetVisible(bool visible) { visible_ = visible; }
  virtual QRect GetRect() const { return rect_; }
  virtual void SetRect(const QRect& rect) { rect_ = rect; }

  virtual void OnPaint(QPainter&) {}
  virtual void OnButtonDown(QPoint) { SetState(true); }
  virtual void OnButtonUp(QPoint) { SetState(false); }
  virtual void OnDoubleClick(QPoint) { SetState(true); }
  virtual void OnMouseMove(QPoint) {}

  bool visible() const { return visible_; }
  bool state() const { return state_; }
  QWidget* owner() const { return owner_; }

 private:
  void SetState(bool on) {
    state_ = on;
    if (owner_ != nullptr) owner_->update(rect_);
  }
  int id_ = 0;
  QRect rect_;
  bool visible_ = true;
  bool state_ = false;
  QWidget* owner_ = nullptr;
};

// The plain panel: no behaviour of its own besides the base double click.
class CPlainPanel : public CSkinPanel {
 public:
  void OnButtonDown(QPoint) override {}
  void OnButtonUp(QPoint) override {}
};

}  // namespace replay
