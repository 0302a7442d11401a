#pragma once
// CBitmapPairButton: a user button of the main window, drawn from two
// bitmap files: the pressed one while the button is held down, else the
// normal one, at its own size in the top left corner. A look whose file
// did not load draws nothing.

#include <QAbstractButton>
#include <QPixmap>

#include <string>

namespace recorder {

class CBitmapPairButton : public QAbstractButton {
 public:
  explicit CBitmapPairButton(QWidget* parent);

  // Loads both files (native paths); true only when both loaded.
  bool LoadBitmaps(const std::string& normalFile, const std::string& pressedFile);
  // The picture drawn now (null: nothing is drawn).
  const QPixmap& ShownBitmap() const { return isDown() ? pressed_ : normal_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap normal_;
  QPixmap pressed_;
};

}  // namespace recorder
