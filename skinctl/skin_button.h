#pragma once
// CSkinButton: the owner-drawn push button, check box and radio button of the
// skinned windows, drawn from images cut out of the skin bitmap.
//
// Two ways of drawing: state images (normal, pressed, disabled, hover, focus,
// with an optional mask that makes parts transparent and shapes the window),
// the caption centred over them; or a side image beside the caption (an
// unchecked and a checked image, optional disabled ones). The pushed look
// follows the pointer while the left button is held; check boxes and radios
// keep their own check state (a checked radio unchecks the radios of the same
// group value under its parent); push buttons report press (1), release (2)
// and every move (3) to their notifier. Checking goes through
// QAbstractButton's checked property, so the dialog item helpers work on it.

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <functional>
#include <optional>

#include "platform/facekit/skin_types.h"
#include "skinctl/button_shape.h"

namespace skinctl {

class CSkinButton : public QAbstractButton {
 public:
  enum Kind { kPushButton = 0, kCheckBox = 2, kRadio = 4 };
  enum DrawingMode { kNoDrawing = 0, kStateImages = 1, kSideImage = -1 };
  enum Notice { kPressed = 1, kReleased = 2, kMoved = 3 };

  explicit CSkinButton(QWidget* parent = nullptr);

  void Create(const QString& caption, const QRect& rect, QWidget* parent, int controlId);
  void CreateCheckBox(const QString& caption, const QRect& rect, QWidget* parent, int controlId,
                      int groupValue);
  void CreateRadio(const QString& caption, const QRect& rect, QWidget* parent, int controlId,
                   int groupValue);

  // State images: each rectangle of the skin bitmap is optional. A mask makes
  // its white pixels transparent; at natural size it also shapes the window
  // and sizes it to the mask.
  void SetBitmaps(const QImage& skin, const QRect* normal, const QRect* pressed,
                  const QRect* disabled, const QRect* mask, const QRect* hover, const QRect* focus,
                  int fit);
  // Side image: checked and unchecked are required (else nothing changes);
  // placement is x, y, width, height (absent: the checked image at 0, 0).
  void SetImages(const QImage& skin, const QRect* checked, const QRect* unchecked,
                 const QRect* disabledChecked, const QRect* disabledUnchecked, const QRect* mask,
                 int alignment, const QRect* placement);
  void SetFont(const facekit::LogFont& font, bool redraw);
  void SetTextColors(const facekit::ColorRef* normal, const facekit::ColorRef* disabled);
  void SetFocusInset(int inset) { focusInset_ = inset; }
  // Push buttons: press, release and move notices.
  void SetNotifier(std::function<void(int notice)> notifier) { notifier_ = std::move(notifier); }

  Kind kind() const { return kind_; }
  int groupValue() const { return groupValue_; }
  DrawingMode drawingMode() const { return mode_; }
  bool hovering() const { return hovering_; }
  const QRect& captionBox() const { return captionBox_; }

  // A radio of this parent was checked with `groupValue`: unchecks this one
  // when it carries the same value.
  void OnGroupChecked(int groupValue);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void checkStateSet() override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void Setup(const QString& caption, const QRect& rect, QWidget* parent, int controlId, Kind kind,
             int groupValue);
  void Notify(int notice);
  void ActAsReleaseOver();
  bool Inside(const QPoint& pos) const;
  void DrawStateImages(QPainter& painter);
  void DrawSideImages(QPainter& painter);
  void DrawImage(QPainter& painter, const QImage& image, const QRect& target, int fit);
  void DrawCaption(QPainter& painter, const QRect& rect, int flags, facekit::ColorRef color);

  Kind kind_ = kPushButton;
  DrawingMode mode_ = kNoDrawing;
  int groupValue_ = 0;
  int fit_ = kFitNatural;
  int alignment_ = kImageLeft;
  int focusInset_ = 0;
  bool hovering_ = false;
  bool leftDown_ = false;
  facekit::ColorRef textColor_ = 0;
  facekit::ColorRef disabledColor_ = 0xC0C0C0;
  std::optional<QFont> font_;
  QRect captionBox_{0, 0, 0, 0};
  QRect sideRect_{0, 0, 0, 0};
  QImage normal_, pressed_, disabled_, mask_, hover_, focus_;
  QImage checked_, unchecked_, disabledChecked_, disabledUnchecked_;
  std::function<void(int)> notifier_;
};

}  // namespace skinctl
