#pragma once
// CSkinPushButton: what a skinned button of the main window does with the
// mouse. The window draws its buttons itself; this is the state machine of
// one button between a press and its release:
//   kind 0 (push)          released again at the release;
//   kind 1 (stays pressed) pressed after a release inside;
//   kind 2 (toggle)        a release inside turns the last state over;
//   kind 3 (marker toggle) a release inside flips the mark, the state is 0.
// While the mouse is held outside the button, kind 0 shows released and
// the others their last state; a release outside changes nothing and is no
// click. A double click arrives as a second press and acts as a click.
// User-interface thread only.

namespace recorder {

class CSkinPushButton {
 public:
  enum Kind : int { kPush = 0, kStaysPressed = 1, kToggle = 2, kMarkerToggle = 3 };

  explicit CSkinPushButton(int kind = kPush) : kind_(kind) {}

  void SetKind(int kind) { kind_ = kind; }
  int kind() const { return kind_; }
  // Sets the state and the last state.
  void SetState(int state) { state_ = lastState_ = state != 0 ? 1 : 0; }
  int GetState() const { return state_; }
  void SetMark(bool mark) { mark_ = mark; }
  bool GetMark() const { return mark_; }
  bool mouseDown() const { return mouseDown_; }

  // The mouse: a press, a move (inside the button or not) while held, and
  // the release. Release gives true for a click (released inside).
  void Press();
  void Move(bool inside);
  bool Release(bool inside);

  // The frame drawn: 0 pressed, 1 released, 2 pressed and marked, 3
  // released and marked.
  int Frame() const;

 private:
  int kind_;
  int state_ = 0;
  int lastState_ = 0;
  bool mark_ = false;
  bool mouseDown_ = false;
};

// The painted button of a panel that the mouse holds: its control number
// (0 for none) and its press machine.
class CHeldButton {
 public:
  // The mouse went down on the control (0: on none), a button of the kind.
  void Press(int control, int kind = CSkinPushButton::kPush);
  // A move while held; true when the look changed.
  bool Move(bool inside);
  // The release: the control it ends (0 when none was held), and in
  // `clicked` whether it was released inside (a click).
  int Release(bool inside, bool* clicked);
  int control() const { return control_; }
  // The control is held and shows pressed.
  bool ShowsPressed(int control) const {
    return control != 0 && control == control_ && button_.GetState() != 0;
  }

 private:
  CSkinPushButton button_;
  int control_ = 0;
};

}  // namespace recorder
