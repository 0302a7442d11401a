/*
 * Turns presses on the play buttons into calls on the owner's callbacks and keeps the speed index.
 * Playing, stopping and stepping happen on the press, a speed change on the release. The panel
 * starts no thread itself; it reads the running state from the play control, both to draw the
 * active button and to decide what a press means.
 */
#include "replay/ui/play_panel.h"

#include "platform/facekit/facekit.h"

namespace replay {

namespace {

constexpr int kButtons[] = {kItemFastReverse, kItemFastForward, kItemPlay,   kItemReverse, kItemStepBack,
                            kItemStepForward, kItemFaster,      kItemSlower, kItemStop};

// Steps, speed buttons and stop all give kStopped, so OnButtonDown has to tell them apart by item
// number.
PlayState StateOfButton(int item) {
  switch (item) {
    case kItemPlay: return kPlayForward;
    case kItemReverse: return kPlayBackward;
    case kItemFastForward: return kFastForward;
    case kItemFastReverse: return kFastBackward;
    default: return kStopped;
  }
}

int ButtonOfState(PlayState state) {
  switch (state) {
    case kPlayForward: return kItemPlay;
    case kPlayBackward: return kItemReverse;
    case kFastForward: return kItemFastForward;
    case kFastBackward: return kItemFastReverse;
    default: return -1;
  }
}

}  // namespace

CPlayPanel::CPlayPanel(CPlayControl& control, PlaySettings settings, Owner owner)
    : control_(control), settings_(std::move(settings)), owner_(std::move(owner)) {}

int CPlayPanel::GetSpeedStep(bool moreThanOneScreen) const {
  return SpeedStep(settings_, speedIndex_, moreThanOneScreen);
}

void CPlayPanel::OnPaint(QPainter& painter) {
  for (int item : kButtons) facekit::DrawItem(item, painter, facekit::Look::Normal);
  const int running = ButtonOfState(control_.state());
  if (running > 0) facekit::DrawItem(running, painter, facekit::Look::Pressed);
  if (pressed_ > 0) facekit::DrawItem(pressed_, painter, facekit::Look::Pressed);
  facekit::DrawItemText(kItemSpeedNumber, painter, speedText_);
}

void CPlayPanel::OnButtonDown(QPoint point) {
  pressed_ = -1;
  int hit = -1;
  for (int item : kButtons) {
    if (facekit::HitTest(item, point)) {
      hit = item;
      break;
    }
  }
  if (hit < 0) return;
  // A refusal leaves pressed_ at -1, so the release that follows does nothing.
  if (owner_.checkFrameShown && !owner_.checkFrameShown()) return;
  pressed_ = hit;
  // In view mode 2 the buttons work only when the owner says the thumbnails are playable.
  if (owner_.viewMode && owner_.viewMode() == 2 && !(owner_.thumbnailPlayable && owner_.thumbnailPlayable())) {
    pressed_ = -1;
    return;
  }
  const PlayState wanted = StateOfButton(hit);
  if (wanted != kStopped || hit == kItemStop) {
    // While something runs, a play button just stops it, whichever direction it stands for;
    // changing from forward to reverse takes a second press.
    if (control_.state() != kStopped) {
      owner_.stopPlay();  // the press stops playing
    } else if (wanted != kStopped) {
      owner_.startPlay(wanted);
    }
  } else if (hit == kItemStepForward || hit == kItemStepBack) {
    owner_.stopPlay();
    owner_.step(hit == kItemStepForward);
  }
  // Done even when nothing was playing, so stop also serves as a way back to the chosen minute.
  if (hit == kItemStop && owner_.returnToSelectedMinute) owner_.returnToSelectedMinute();
  if (owner() != nullptr) owner()->update();
}

void CPlayPanel::OnButtonUp(QPoint) {
  if (pressed_ < 0) return;
  const int item = pressed_;
  pressed_ = -1;
  const PlayState state = control_.state();
  // The speed stays fixed during normal play in either direction, but can change while stopped or
  // in fast play.
  if (item != kItemPlay && item != kItemReverse && item != kItemStop && state != kPlayForward &&
      state != kPlayBackward) {
    // A lower index is faster, and the range is 0 to 9: from 3, faster gives 2, and at 0 it
    // changes nothing.
    if (item == kItemFaster && speedIndex_ > 0) --speedIndex_;
    if (item == kItemSlower && speedIndex_ < 9) ++speedIndex_;
    speedText_ = SpeedText(speedIndex_);
  }
  if (owner() != nullptr) owner()->update();
}

}  // namespace replay
