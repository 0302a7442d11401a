/*
 * Turns presses on the layout, size, overlay and text-window buttons into calls on the display
 * manager, the main window and the engine. OnButtonDown only remembers an item that Refused lets
 * through, and OnButtonUp acts on it and forgets it. The layout index, size mode and toggles kept
 * here decide both what OnPaint draws pressed and what the next press does. A double click takes a
 * separate path through the assignment dialog to AfterAssignment.
 */
#include "replay/ui/split_panel.h"

#include "platform/facekit/facekit.h"
#include "replay/ui/replay_cursors.h"
#include "replay/ui/replay_dlg.h"
#include "replay/ui/view_assign_dlg.h"

namespace replay {

namespace {

// Indexed by layout index minus 1, where the layout index is the item minus 15: item 18 is index 3
// and shows 9 screens.
constexpr int kScreens[] = {1, 4, 9, 16};
constexpr int kTextMultiScreen = 23;
constexpr int kItems[] = {kItemLayout1, kItemLayout4,  kItemLayout9, kItemLayout16,
                          kItemLarger,  kItemSmaller, kItemOverlay, kItemTextWindow};

facekit::Look LookOf(bool pressed) { return pressed ? facekit::Look::Pressed : facekit::Look::Normal; }

}  // namespace

CSplitPanel::CSplitPanel(CReplayDlg& main, CDisplayManager& display, EnginePort& engine)
    : main_(main), display_(display), engine_(engine) {}

void CSplitPanel::SetLayoutButton(int index) {
  if (index == layout_) return;
  layout_ = index;
  if (owner() != nullptr) owner()->update();
}

// The order of the tests matters. A disabled panel refuses everything, the two toggles then pass
// in every view mode, and the size buttons must pass in mode 2 before modes 1 and 2 refuse the
// rest.
bool CSplitPanel::Refused(int item) const {
  const int mode = main_.viewMode();
  if (!enabled_) return true;
  if (item == kItemOverlay || item == kItemTextWindow) return false;
  // In the thumbnail search 52 and 53 step its level.
  if (mode == 2 && (item == kItemLarger || item == kItemSmaller)) return false;
  if (mode == 1 || mode == 2) return true;
  if ((item == kItemLarger || item == kItemSmaller) && display_.splitCount() != 1) return true;
  if (item >= kItemLayout1 && item <= kItemLayout16) {
    if (main_.playPanel().soundMode() == 2) return true;
    const int channels = main_.channelCount();
    // With 8 channels the 9-screen button works and the 16-screen one is refused; with 5 both are
    // refused.
    if (item == kItemLayout9 && channels < 6) return true;
    if (item == kItemLayout16 && channels < 16) return true;
  }
  return false;
}

void CSplitPanel::OnPaint(QPainter& painter) {
  for (int item = kItemLayout1; item <= kItemLayout16; ++item) {
    const bool current = main_.viewMode() == 0 && item - 15 == layout_;
    facekit::DrawItem(item, painter, LookOf(current || pressed_ == item));
  }
  facekit::DrawItem(kItemLarger, painter, LookOf(pressed_ == kItemLarger));
  facekit::DrawItem(kItemSmaller, painter, LookOf(pressed_ == kItemSmaller));
  // Drawn in state 1 (released) while the overlay is on and while the text
  // window is off.
  facekit::DrawItem(kItemOverlay, painter, facekit::LookOfDrawState(overlay_ ? 1 : 0));
  facekit::DrawItem(kItemTextWindow, painter, facekit::LookOfDrawState(textWindow_ ? 0 : 1));
}

void CSplitPanel::OnButtonDown(QPoint point) {
  // Cleared first, so that a refused press or one beside the buttons leaves OnButtonUp nothing to
  // act on.
  pressed_ = -1;
  for (int item : kItems) {
    if (!facekit::HitTest(item, point)) continue;
    if (Refused(item)) return;
    pressed_ = item;
    if (owner() != nullptr) owner()->update();
    return;
  }
}

void CSplitPanel::OnButtonUp(QPoint) {
  const int item = pressed_;
  if (item < 0) return;
  // The release point is not tested: a press that was accepted takes effect wherever the button is
  // let go.
  pressed_ = -1;
  if (main_.viewMode() == 0) ApplyLayoutButton(item);
  // The smaller button passes true and the larger one false; without a selected view there is
  // nothing to step from.
  if (main_.viewMode() == 2 && display_.selectedView() >= 0 && (item == kItemLarger || item == kItemSmaller)) {
    display_.StepThumbnail(item == kItemSmaller, display_.selectedView());
  }
  if (item == kItemOverlay) {
    overlay_ = !overlay_;
    display_.SetOverlay(overlay_);
  }
  if (item == kItemTextWindow) {
    textWindow_ = !textWindow_;
    main_.ShowTextWindow(textWindow_);
  }
  if (owner() != nullptr) owner()->update();
}

void CSplitPanel::ApplyLayoutButton(int item) {
  if (item >= kItemLayout1 && item <= kItemLayout16) {
    const int index = item - 15;
    // Pressing the current layout again does nothing, except that 16 screens with 32 channels flip
    // page_ and show the other half: the first repeat press passes group 1, the next group 0.
    if (index == layout_) {
      if (item == kItemLayout16 && main_.channelCount() == 32) {
        page_ = !page_;
        display_.ShowGroup(32, page_ ? 1 : 0);
      }
      return;
    }
    page_ = false;
    display_.EndSingleCamera();
    display_.ResetShownList();
    const int group = main_.timeline().GetGroup();
    if (index == 1) {
      display_.ShowSingle(main_.currentCamera());
      display_.SetSingleSize(sizeMode_);
      main_.ShowStatusText(facekit::GetText(kTextPlayMode).value_or(""));
      SelectCamera(main_.currentCamera(), 0);
    } else {
      display_.ShowGroup(kScreens[index - 1], group);
      // Camera 32 stands for every camera, so the walk is not held to one of them as it is in the
      // single-screen branch.
      SelectCamera(32, 0);
      main_.ShowStatusText(facekit::GetText(kTextMultiScreen).value_or(""));
    }
    layout_ = index;
    CTimeline& timeline = main_.timeline();
    // SelectCamera has moved the engine's position, so a minute chosen on the timeline is sought
    // again under the new layout.
    if (timeline.selectedHour() >= 0 && timeline.selectedMinute() >= 0) main_.ReturnToSelectedMinute();
    return;
  }
  if (item == kItemLarger || item == kItemSmaller) {
    const int step = item == kItemLarger ? 1 : -1;
    // Steps from the display's present mode and stays within 0 to 2: larger at 2 remains 2,
    // smaller at 0 remains 0.
    sizeMode_ = std::min(2, std::max(0, display_.singleSizeMode() + step));
    display_.SetSingleSize(sizeMode_);
  }
}

bool CSplitPanel::SelectCamera(int camera, int selector) {
  // The engine is asked to move only when open, and a refusal leaves the selected view and the
  // camera positions as they were.
  if (!engine_.IsOpen() || !engine_.ChangeMoveFirstPosition(selector, camera)) return false;
  if (camera < 32) display_.SelectView(camera);
  engine_.ClearCameraPositions();
  return true;
}

// Sets the cursor for the first of these six buttons under the point. Elsewhere, the two toggles
// included, it leaves the cursor alone.
void CSplitPanel::OnMouseMove(QPoint point) {
  for (int item : {kItemLayout1, kItemLayout4, kItemLayout9, kItemLayout16, kItemLarger, kItemSmaller}) {
    if (!facekit::HitTest(item, point)) continue;
    const int mode = main_.viewMode();
    if (mode == 1 || mode == 2) {
      main_.SetCursorResource(kCursorRefused);
    } else if (main_.playPanel().pressed() >= 0) {
      main_.SetCursorResource(main_.cursorResource());  // unchanged while a play button is held
    } else if (item == kItemLarger || item == kItemSmaller) {
      main_.SetCursorResource(display_.splitCount() == 1 ? kCursorButton : kCursorRefused);
    } else {
      const int channels = main_.channelCount();
      const bool tooFew = (item == kItemLayout9 && channels < 6) || (item == kItemLayout16 && channels < 16);
      main_.SetCursorResource(tooFew ? kCursorRefused : kCursorButton);
    }
    return;
  }
}

void CSplitPanel::OnDoubleClick(QPoint point) {
  if (main_.viewMode() != 0) return;
  if (!facekit::HitTest(kItemLayout4, point) && !facekit::HitTest(kItemLayout9, point)) return;
  CViewAssignDlg dialog(main_, display_, owner());
  if (dialog.exec() != QDialog::Accepted) return;
  AfterAssignment();
}

void CSplitPanel::AfterAssignment() {
  // Takes the first 4 cameras of the order under layout 2 and the first 9 otherwise, so the order
  // must hold at least that many.
  const int n = layout_ == 2 ? 4 : 9;
  const CameraOrder& order = display_.cameraOrder();
  display_.ShowCameras(n, std::vector<int>(order.begin(), order.begin() + n));
  main_.timeline().RedrawHours();
  main_.timeline().SyncSelection();
}

}  // namespace replay
