// The main window's keyboard: the keys it swallows, the shortcut map of
// ActionKey.ini and F7's restart.
#include <Qt>

#include <iterator>

#include "recorder/ui/panel_keys.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {

namespace {

constexpr int kVkF4 = 0x73;
constexpr unsigned kRestartToDefaultUser = 3;  // restart capture, back to the default user

}  // namespace

bool CRecorderDlg::FilterKey(int qtKey, Qt::KeyboardModifiers modifiers, bool systemKey) {
  // Neither the dialog's keys nor the system's end or stop the recorder.
  const int key = VirtualKeyOf(qtKey);
  if (IsDialogKey(qtKey, modifiers) || (key == kVkF4 && systemKey)) return true;
  const int mods = ((modifiers & Qt::ShiftModifier) != 0 ? 1 : 0) +
                   ((modifiers & Qt::ControlModifier) != 0 ? 2 : 0);
  if (key == 0) return false;
  if (const int action = actionKeys_.Find(key, mods); action > 0) {
    RunShortcut(action);
    return true;
  }
  if (qtKey == Qt::Key_F7) {
    RequestRestart(kRestartToDefaultUser);
    return true;
  }
  return false;
}

void CRecorderDlg::RunShortcut(int action) {
  switch (action) {
    case 5:
      if (displayMode_ != 0) SetDisplayMode(displayMode_ == 1 ? 2 : 1);
      break;
    case 6:
      if (displayMode_ != 2) SetDisplayMode(displayMode_ == 0 ? 1 : 0);
      break;
    case 7: case 8: case 9: case 10: case 11: case 12: case 13:
      SelectSplit(kSplits[action - 7], true);
      break;
    case 14:
      core_.NextPage(false);
      break;
    case 15:
      SetAutoSequence(!autoSequence_);
      break;
    case 16:
      liveSoundPressed_ = !liveSoundPressed_;
      core_.SetLiveSound(liveSoundPressed_);
      break;
    case 19:
      SetEmergencyRecord(!core_.emergencyRecord());
      break;
    case 20:
      OnMinimise();
      break;
    case 21:
      core_.RepositionViews();
      break;
    case 22:
      core_.SetOverlay(false);
      break;
    default:  // 1-4, 17 and 18 do nothing
      break;
  }
  RefreshPanel();
}

}  // namespace recorder
