#pragma once
// CTextDataWindow: a small popup showing the text recorded with the frames
// (point-of-sale and access-control lines) of one camera: a grey band with
// "CAM<n>" on top, the text below in the font and colours of skin item 189,
// placed at item 190. A press anywhere drags it.

#include <QFont>
#include <QWidget>
#include <optional>
#include <string>

namespace replay {

class CTextDataWindow : public QWidget {
 public:
  static constexpr size_t kMaxText = 5120;

  explicit CTextDataWindow(QWidget* owner);

  // A length below 1 clears the text; at most kMaxText bytes are kept.
  void SetText(const std::string& text, int camera);
  const std::string& text() const { return text_; }
  int camera() const { return camera_; }
  std::string BandText() const;  // "CAM<camera+1>", empty without a camera

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::string text_;
  int camera_ = -1;
  QFont font_;
  QColor textColour_{Qt::white}, background_{Qt::black};
  std::optional<QPoint> dragOffset_;
};

}  // namespace replay
