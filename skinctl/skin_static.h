#pragma once
// A static control showing one skin image stretched over its window with a
// thin frame (the corner between the skinned list's two scroll bars).

#include <QImage>
#include <QWidget>

namespace skinctl {

class CSkinStatic : public QWidget {
 public:
  using QWidget::QWidget;
  // False without an image: the control is then not created. The image is
  // the caller's; a copy is kept (Qt images share their pixels).
  bool Create(const QRect& rect, QWidget* parent, const QImage& image);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace skinctl
