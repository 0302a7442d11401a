#pragma once
// CSkinPushButton: a skinned button of the recorder's windows, a child
// window at its skin element's place in the parent, drawn with the
// element's frame: 0 pressed, 1 released, 2 pressed and marked, 3 released
// and marked. What the mouse does to it depends on its kind:
//   kind 0 (push)          released again at the release;
//   kind 1 (stays pressed) pressed after a release inside;
//   kind 2 (toggle)        a release inside turns the last state over;
//   kind 3 (marker toggle) a release inside flips the mark, the state is 0.
// While the mouse is held outside the button, kind 0 shows released and
// the others their last state; a release outside changes nothing and is no
// click. A double click arrives as a second press and acts as a click.
// With notices, the owner hears of each press (kPressNotice) and release
// (kReleaseNotice); every release inside is a click. The tooltip is skin
// text element + 1000; the cursor over the button is the hand.
//
// CBlinkButton: a camera button that blinks while its camera has lost its
// video; the owner's one blink timer ticks every button.
//
// User-interface thread only.

#include <functional>

#include <QWidget>

namespace recorder {

class CSkinPushButton : public QWidget {
 public:
  enum Kind : int { kPush = 0, kStaysPressed = 1, kToggle = 2, kMarkerToggle = 3 };
  enum Notice : int { kPressNotice = 0, kReleaseNotice = 1 };
  using Handler = std::function<void(CSkinPushButton&)>;
  using NoticeHandler = std::function<void(CSkinPushButton&, int notice)>;

  // Made visible at the element's place; without `tooltip` it shows none.
  CSkinPushButton(QWidget* parent, int kind, int element, bool tooltip = true);

  // A release inside; the state (or mark) is the one the release gave.
  void SetOnClick(Handler onClick) { onClick_ = std::move(onClick); }
  // The press and release notices, before the click.
  void SetOnNotice(NoticeHandler onNotice) { onNotice_ = std::move(onNotice); }

  // Shows or hides the button; a new element (0 keeps the current one)
  // moves it to that element's place; the tooltip becomes skin text
  // `tipText` (0: element + 1000).
  void Show(bool show, int element = 0, int tipText = 0);
  void SetKind(int kind) { kind_ = kind; }
  int kind() const { return kind_; }
  // Sets the state and the last state.
  void SetState(int state);
  int GetState() const { return state_; }
  void SetMark(bool mark);
  bool GetMark() const { return mark_; }
  int element() const { return element_; }
  // Between a press and its release.
  bool mouseDown() const { return mouseDown_; }
  // The visibility last asked for with Show.
  bool shownFlag() const { return shown_; }
  // The frame drawn now (see above).
  int Frame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

 private:
  void TakeElement(int element);
  void Repaint(int frameBefore);

  int kind_;
  int element_ = 0;
  int state_ = 0;
  int lastState_ = 0;
  bool mark_ = false;
  bool mouseDown_ = false;
  bool tooltip_;
  bool shown_ = true;
  Handler onClick_;
  NoticeHandler onNotice_;
};

class CBlinkButton : public CSkinPushButton {
 public:
  using CSkinPushButton::CSkinPushButton;

  // Blinking starts or stops; stopped, the button shows or hides as last
  // asked with Show.
  void Blink(bool on);
  bool blinking() const { return blinking_; }
  // A tick of the blink timer: a blinking button hides when shown and
  // shows when hidden.
  void OnBlinkTick();

 private:
  bool blinking_ = false;
};

}  // namespace recorder
