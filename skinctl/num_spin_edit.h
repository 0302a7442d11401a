#pragma once
// CNumSpinEdit: a numeric edit and its spin side by side in one window. The
// size puts the spin (16 pixels) on the right; a window narrower than 30
// pixels gives the whole width to the edit and shows no spin. Page Up and
// Page Down step ten times (the arrow keys once) before the edit sees them;
// focus given to the window goes to the edit. SetRange bounds both the
// typed digits and the steps; SetChangeNotice hears every change of both.

#include <QWidget>
#include <functional>

#include "platform/facekit/skin_types.h"

namespace skinctl {

class CNumEdit;
class CSpin;

class CNumSpinEdit : public QWidget {
 public:
  static constexpr int kSpinWidth = 16;
  static constexpr int kNarrowest = 30;

  explicit CNumSpinEdit(QWidget* parent = nullptr);

  bool Create(const QRect& rect, QWidget* parent, int controlId);
  void SetValue(float value);
  float GetValue() const;
  void SetDecimals(int decimals);
  void SetStep(float step);
  void SetRange(float minimum, float maximum);
  void SetChangeNotice(const std::function<void()>& notice);
  void SetColor(facekit::ColorRef color);
  // 1 the spin on the right, 2 on the left; other values do nothing.
  void SetSpinPosition(int position);
  void SetFont(const facekit::LogFont& font, bool redraw);
  void SetSpinBitmaps(const QImage& skin, const QRect* upperNormal, const QRect* upperPressed,
                      const QRect* lowerNormal, const QRect* lowerPressed);

  CNumEdit& Edit() const { return *edit_; }
  CSpin& Spin() const { return *spin_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CNumEdit* edit_;
  CSpin* spin_;
};

}  // namespace skinctl
