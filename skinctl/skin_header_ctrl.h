#pragma once
// CSkinHeaderCtrl: the header of a skinned list, repainted from three skin
// images: the background (also each item's face), a separator drawn 2 pixels
// wide at each item's right edge, and the face of the item held down.

#include <QHeaderView>
#include <QImage>
#include <string>

namespace skinctl {

class CSkinHeaderCtrl : public QHeaderView {
 public:
  explicit CSkinHeaderCtrl(QWidget* parent = nullptr);

  // The images are the list's. A null pressed image keeps the last one.
  bool SetBitmaps(const QImage& background, const QImage& separator, const QImage& pressed);
  void SetFont(const std::string& face, int height);

  int PressedItem() const { return pressedItem_; }
  bool Pressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage background_, separator_, pressedImage_;
  bool pressed_ = false;
  std::string face_ = "Sevenet 7";
  int fontHeight_ = 15;
  int pressedItem_ = -1;
};

}  // namespace skinctl
