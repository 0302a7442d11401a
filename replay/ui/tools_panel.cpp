/*
 * Draws the tool buttons and turns a press followed by a release into a call on the main window.
 * OnButtonDown finds the item under the point and keeps it in pressed_, which selects the pressed
 * look, lets the mouse move set a cursor and tells OnButtonUp what to run. OnButtonUp stops
 * playback before it hands the item to Act, and pressed_ is back at -1 when it ends. A press that
 * hits nothing or is refused leaves pressed_ at -1, so the release after it does nothing.
 */
#include "replay/ui/tools_panel.h"

#include "platform/facekit/facekit.h"
#include "replay/ui/bookmark_dlg.h"
#include "replay/ui/go_to_time_dlg.h"
#include "replay/ui/print_size_dlg.h"
#include "replay/ui/replay_cursors.h"
#include "replay/ui/replay_dlg.h"
#include "replay/ui/view_mode_dlg.h"

namespace replay {

namespace {

constexpr int kPictureTools[] = {kItemLeaveImage, kItemEnterImage, kItemPrint, kItemSearchProgram, kItemSaveJpeg};
constexpr int kSecondGroup[] = {kItemExport, kItemCalendarButton, kItemGoTo};
constexpr int kThirdGroup[] = {kItemBurnCd, kItemBackupTool, kItemVerifyTool, kItemAddBookmark, kItemBookmarks,
                               kItemViewMode};
constexpr int kEveryItem[] = {kItemLeaveImage, kItemEnterImage, kItemPrint,      kItemSearchProgram,
                              kItemSaveJpeg,   kItemExport,     kItemCalendarButton, kItemGoTo,
                              kItemBurnCd,     kItemBackupTool, kItemVerifyTool, kItemAddBookmark,
                              kItemBookmarks,  kItemViewMode};

bool NeedsOneScreen(int item) {
  return item == kItemEnterImage || item == kItemSaveJpeg || item == kItemPrint || item == kItemSearchProgram;
}

}  // namespace

CToolsPanel::CToolsPanel(CReplayDlg& main, CDisplayManager& display) : main_(main), display_(display) {}

void CToolsPanel::OnPaint(QPainter& painter) {
  for (int item : kEveryItem) {
    facekit::DrawItem(item, painter, item == pressed_ ? facekit::Look::Pressed : facekit::Look::Normal);
  }
}

// Gives the picture tool under the point, or -1. A refused tool still returns its number with
// refused set, so the caller can drop the press instead of trying the other groups. After a start
// in another mode the picture tools are not tested at all, and the press goes on to those groups.
int CToolsPanel::HitPictureTool(QPoint point, bool& refused) const {
  refused = false;
  if (main_.startMode() != 0) return -1;
  for (int item : kPictureTools) {
    // The split count is tested first, so with several screens CheckFrameShown is not called and
    // its message does not appear.
    if (!facekit::HitTest(item, point)) continue;
    // The frame check says its own text when no frame is shown.
    if (display_.splitCount() != 1 || !main_.CheckFrameShown()) refused = true;
    return item;
  }
  return -1;
}

void CToolsPanel::OnButtonDown(QPoint point) {
  pressed_ = -1;
  bool refused = false;
  int hit = HitPictureTool(point, refused);
  if (refused) return;
  if (hit < 0) {
    for (int item : kSecondGroup) {
      if (facekit::HitTest(item, point)) {
        hit = item;
        break;
      }
    }
  }
  for (int item : kThirdGroup) {
    if (facekit::HitTest(item, point)) {
      hit = item;
      break;
    }
  }
  if (hit < 0) return;
  pressed_ = hit;
  if (owner() != nullptr) owner()->update();
}

// The item is copied first because pressed_ may be cleared before Act uses it.
void CToolsPanel::OnButtonUp(QPoint) {
  if (pressed_ < 0) return;
  const int item = pressed_;
  main_.StopPlayback();
  // Saving a JPEG draws the button released at once: repaint() paints immediately, while update()
  // would wait for the event loop. With pressed_ already -1, the second StopPlayback below is
  // skipped for this item; the others keep their pressed look until Act returns.
  if (item == kItemSaveJpeg) {
    pressed_ = -1;
    if (owner() != nullptr) owner()->repaint();
  }
  Act(item);
  if (pressed_ >= 0) {
    main_.StopPlayback();
    pressed_ = -1;
  }
  if (owner() != nullptr) owner()->update();
}

void CToolsPanel::Act(int item) {
  switch (item) {
    case kItemCalendarButton: main_.ShowCalendar(true); break;
    case kItemLeaveImage: main_.LeaveImageProcessing(); break;
    case kItemEnterImage: main_.EnterImageProcessing(); break;
    case kItemSaveJpeg: main_.SavePictureAsJpeg(); break;
    case kItemPrint: {
      CPrintSizeDlg dialog(&main_, printSize_);
      // A cancelled dialog or a negative size leaves printSize_ alone, so the next dialog is
      // opened with the last size accepted.
      if (main_.RunModal(dialog) != QDialog::Accepted || dialog.size() < 0) break;
      printSize_ = dialog.size();
      main_.PrintCurrentPicture(printSize_);
      break;
    }
    case kItemExport: main_.OpenExportDialog(); break;
    case kItemSearchProgram: main_.LaunchSifter(); break;
    case kItemGoTo: {
      CGoToTimeDlg dialog(main_, &main_);
      main_.RunModal(dialog);
      break;
    }
    case kItemBurnCd: main_.BurnCd(); break;
    case kItemBackupTool: main_.StartBackupTool(); break;
    case kItemVerifyTool: main_.StartVerificationTool(); break;
    case kItemViewMode: {
      CViewModeDlg dialog(main_, &main_);
      main_.RunModal(dialog);
      break;
    }
    case kItemAddBookmark: main_.AddBookmark(); break;
    case kItemBookmarks: {
      CBookmarkDlg dialog(main_, &main_);
      main_.RunModal(dialog);
      break;
    }
    default: break;
  }
}

void CToolsPanel::OnMouseMove(QPoint) {
  if (pressed_ < 0) return;
  main_.SetCursorResource(NeedsOneScreen(pressed_) && display_.splitCount() > 1 ? kCursorRefused : kCursorButton);
}

}  // namespace replay
