#pragma once
// CSpin: an up-down control that steps the number in its buddy CNumEdit,
// drawn as two coloured boxes with arrows or from four skin images. A press
// on a half steps at once and repeats while held; the upper half raises the
// value by one step. With a value range a step outside it leaves the buddy
// as it is; every step is reported to the change notice.

#include <QImage>
#include <QPolygon>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/facekit/skin_types.h"
#include "skinctl/value_range.h"

namespace skinctl {

class CNumEdit;

class CSpin : public QWidget {
 public:
  enum DrawingMode : short { kDrawn = 11, kSkinImages = 12 };
  static constexpr int kRepeatDelayMs = 400, kRepeatMs = 100;

  explicit CSpin(QWidget* parent = nullptr);

  void SetBuddy(CNumEdit* buddy) { buddy_ = buddy; }
  void SetStep(float step) { step_ = step; }
  void SetRange(float minimum, float maximum) { range_ = ValueRange{minimum, maximum}; }
  void SetChangeNotice(std::function<void()> notice) { notice_ = std::move(notice); }
  void SetColors(facekit::ColorRef box, facekit::ColorRef boxPressed, facekit::ColorRef arrow,
                 facekit::ColorRef arrowPressed);
  // Without an upper and a lower normal image the control stays drawn.
  void SetBitmaps(const QImage& skin, const QRect* upperNormal, const QRect* upperPressed,
                  const QRect* lowerNormal, const QRect* lowerPressed);
  // The buddy's value becomes value - delta x step.
  void Step(int delta);

  DrawingMode Mode() const { return mode_; }
  int PressedHalf() const { return pressedHalf_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Layout();
  void StepPressedHalf();

  DrawingMode mode_ = kDrawn;
  bool buttonDown_ = false, upperPressed_ = false, lowerPressed_ = false;
  facekit::ColorRef arrowPressed_ = 0, arrow_ = 0, boxPressed_ = 0x808080, box_ = 0xC0C0C0;
  QImage upperNormal_, upperPressedImage_, lowerNormal_, lowerPressedImage_;
  int pressedHalf_ = 0;  // 1 upper, 2 lower
  float step_ = 1.0f;
  QRect upper_, lower_;
  QPolygon upperTriangle_, lowerTriangle_;
  CNumEdit* buddy_ = nullptr;
  QTimer repeat_;
  std::optional<ValueRange> range_;
  std::function<void()> notice_;
};

}  // namespace skinctl
