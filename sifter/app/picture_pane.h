#pragma once
// CPicturePane: the search dialog's picture. It shows the picture it is
// given stretched to its size (without one, "logo.bmp" of the program's
// folder stretched from 320 x 240, or black), the drawn areas in blue and
// a black frame. While drawing is allowed, a left drag to the right of and
// below its start draws a dotted rubber band; a release strictly right of
// and below the start adds the area. A rectangle never grows left of or
// above its start; leaving the pane while dragging ends the drag as a
// release there.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

namespace sifter::app {

class CPicturePane : public QWidget {
 public:
  // The size is made even (one pixel added to an odd width or height).
  CPicturePane(QSize size, QWidget* parent = nullptr);

  void SetPicture(QImage picture);
  void ClearPicture();
  bool pictureShown() const { return !picture_.isNull(); }
  const QImage& picture() const { return picture_; }

  void SetDrawingAllowed(bool allowed);
  // The areas in pane co-ordinates, in the order drawn.
  const std::vector<QRect>& areas() const { return areas_; }
  void ClearAreas();

  // The pane as painted (the picture, areas, rubber band and frame).
  QImage Render() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Paint(QPainter& painter) const;
  void EndDrag(QPoint at);

  QImage picture_;
  QImage logo_;
  std::vector<QRect> areas_;
  bool drawingAllowed_ = true;
  bool dragging_ = false;
  QPoint anchor_, corner_;
};

// Edges as dragged (left, top, right, bottom): the rectangle from the
// anchor to the corner, or nothing unless the corner lies strictly right
// of and below it.
std::optional<QRect> DraggedArea(QPoint anchor, QPoint corner);

}  // namespace sifter::app
