#pragma once
// CRecorderDlg: the recorder's one window, "DVR". It owns the recorder core,
// shows the skinned panel of its display mode (it draws the clock, date,
// title, disk gauge and indicators itself; the split, camera, relay, speak
// and function buttons are skinned button widgets), starts the core 500 ms
// after it shows, answers the core's and the database's notices, and stops
// everything in order on exit.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/shell/shell_window.h"

#include "recorder/core_owner.h"
#include "recorder/ui/action_key_map.h"
#include "recorder/ui/backup_state.h"
#include "recorder/ui/disk_gauge.h"
#include "recorder/ui/panel_buttons.h"
#include "recorder/ui/panel_layout.h"
#include "recorder/ui/panel_states.h"
#include "recorder/ui/skin_push_button.h"
#include "recorder/ui/tray_icon.h"
#include "recorder/recorder_core.h"

namespace recorder {

class CAlertDlg;
class CBitmapPairButton;
class CImageAdjustDlg;
class CLoginDlg;
class CPosTextDlg;
class CPtzControlPanel;
class CSkinLabel;

class CRecorderDlg : public shell::CShellDialog, public CoreOwner {
 public:
  explicit CRecorderDlg(int dateMode, std::filesystem::path libraryFolder = {},
                        QWidget* parent = nullptr);
  ~CRecorderDlg() override;

  // The start sequence: false after a failed start (the cause was shown and
  // the program has stopped in order); then the dialog is not to be run,
  // nor when a stop request came meanwhile (exited()).
  bool StartUp();
  int startCause() const { return startCause_; }

  void SetDisplayMode(int mode);
  int displayMode() const { return displayMode_; }
  // 0 user exit, 1 before setup or shut-down, 2 failed start.
  void ExitProgram(int mode);
  // Exits in order and ends the dialog (the user-exit path).
  void ExitAndClose(int mode);
  // Log-in (the login dialog; false when it is open already, cancelled or
  // refused) or log-off (back to the default user). A log-in asked with
  // messages only authorises an action (Exit): the camera buttons follow the
  // new rights either way.
  bool LogInOut(bool logIn, bool showMessages);
  // The current user's rights (all of the bits, or any); when missing and
  // showMessage is set, says so.
  bool HasRight(int bits, bool all, bool showMessage);
  // Shows the alert with the text, or (show false) takes the operator's
  // answer: kind 0 saves again, 1 restarts the date-warning period and saves
  // again, 2 runs the Exit button and leaves the alert up, -1 (the disk
  // state is back to 0) only hides it.
  void ShowAlert(bool show, const std::string& text, int kind);
  // The alert once it was needed, else null.
  CAlertDlg* alert() const { return alert_; }
  // The disk gauge's tooltip (skin text 1094).
  const std::string& gaugeTip() const { return gaugeTip_; }
  // The tooltip at a point of the window: the disk gauge's, the
  // network-clients lamp's (the server's client list while it has clients)
  // or the control's skin text (its element + 1000); empty where none is.
  std::string ToolTipAt(QPoint point) const;
  // Runs the installer's reboot or power-off command (nothing when none is set).
  void ShutdownWindows(bool powerOff);
  void RequestRestart(unsigned bits);
  // The split buttons' change: while one runs, or for a split whose button
  // is not shown, nothing happens; with apply the core is asked first.
  void SelectSplit(int mode, bool apply);
  // A missing right asks for a log-in and tests again, now with the message.
  bool RightOnDemand(int bits);
  // Runs a shortcut action (1..22).
  void RunShortcut(int action);
  // The keyboard filter: true when the key was taken (swallowed or run).
  bool FilterKey(int qtKey, Qt::KeyboardModifiers modifiers, bool systemKey);
  const CActionKeyMap& actionKeys() const { return actionKeys_; }
  // The Open button's mark (a panel asked for).
  bool openMarked() const { return openMarked_; }
  bool liveSoundPressed() const { return liveSoundPressed_; }
  bool splitChanging() const { return splitChanging_; }
  const CBackupStateIndicator& backupState() const { return backupState_; }
  // The notification-area icon while the settings program runs.
  const CTrayIcon& trayIcon() const { return tray_; }
  // The image-adjust panel (made at start), null before.
  CImageAdjustDlg* imageAdjust() const { return imageAdjust_; }
  // The point-of-sale text window once the Pos button made it, else null;
  // the Pos button's mark (the window shown).
  CPosTextDlg* posText() const { return posText_; }
  bool posShown() const { return posShown_; }
  // The logo (element 110, the picture "slogo.bmp" of the program folder
  // when there is one), shown in display mode 0; null before the start.
  CSkinLabel* logo() const { return logo_; }
  // The user buttons of the user-button file (at most 20).
  const std::vector<CBitmapPairButton*>& userButtons() const { return userButtons_; }

  CRecorderCore& core() { return core_; }
  // The PTZ control panel, made hidden on first use for the core's cameras.
  CPtzControlPanel& ptzPanel();
  const std::vector<PanelControl>& controls() const { return controls_; }
  // The button widget drawn with the element in the current mode, null for none.
  CSkinPushButton* buttonOf(int element) const { return buttons_.ButtonOf(element); }
  std::string clockText() const { return clockText_; }
  std::string dateText() const { return dateText_; }
  int gaugeLevel() const { return gaugeLevel_; }
  int checkedSplit() const { return checkedSplit_; }
  const CPanelStates& panelStates() const { return panelStates_; }
  bool exited() const { return exited_; }
  bool loggedIn() const { return loggedIn_; }
  bool autoSequence() const { return autoSequence_; }
  // The login dialog while it is open, else null.
  CLoginDlg* loginDialog() const { return loginDialog_; }

  intptr_t OnCoreNotice(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  QWidget* OwnerWindow() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  // A press or a move of the mouse, on the window or a button, is the
  // logged-in user's activity.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  win::LRESULT OnMessage(const win::Message& message) override;
  void OnTimer(win::UINT id) override;

 private:
  // The other programs' records and private messages (dialog_messages.cpp).
  win::LRESULT OnCopyData(const win::Message& m);
  // Gives nullopt for a message that is not one of theirs.
  std::optional<win::LRESULT> OnProgramMessage(const win::Message& m);
  // Exit and shut-down come only from the suite's programs.
  static bool FromProgramFolder(const win::Message& m);
  // The camera's view is highlighted for the seconds (timer 2000 + camera).
  void HighlightCamera(int camera, int seconds);
  bool OnHighlightTimer(win::UINT id);
  void ReportCause(int cause);
  void LayOutControls();
  // The buttons take what they show now, and the window is drawn again.
  void RefreshPanel();
  void NoteActivity();
  void TickClock();
  void StartCore();
  void OnVolumeNotice(int volumes, int current);
  void RaiseDiskEvent(int state);
  // The buttons (dialog_buttons.cpp): the control clicked with the state
  // (or mark) its release gave.
  void OnControlClicked(const PanelControl& control, const CSkinPushButton& button);
  void OnFunctionButton(int function, const CSkinPushButton& button);
  void OnCameraButton(int camera);
  void OnRelayButton(int relay, bool on);
  void OnSetupButton();
  void OnSearchButton();
  void OnMotionSearchButton();
  void OnQuickSearch();
  void OnExtTvOut();
  void OnMinimise();
  void OnOpenButton(bool mark);
  // Shows the point-of-sale text window (made on first use) or hides it.
  void ShowPosText(bool show);
  void SetEmergencyRecord(bool on);
  // Opens the panel last chosen for the panel camera; false when it cannot.
  bool OpenPanel();
  void ClosePanels();
  // Starts a program of the program folder; a missing file or a failed
  // start shows the skin text (or, without it, says which program).
  bool StartProgram(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments, int failText);
  bool StartSibling(const char* executable, const std::vector<std::string>& arguments,
                    int failText);
  // The user buttons (user_buttons.cpp): made at start, shown in mode 0.
  void CreateUserButtons();
  void OnExitButton();
  void SetAutoSequence(bool on);
  void OnBlinkNotice(int camera, bool on);
  std::string LabelText(const PanelControl& control) const;
  bool IsPressed(const PanelControl& control) const;

  int dateMode_;
  CRecorderCore core_;
  std::unique_ptr<CPtzControlPanel> ptzPanel_;  // goes before the core
  CAlertDlg* alert_ = nullptr;
  CLoginDlg* loginDialog_ = nullptr;
  std::vector<PanelControl> controls_;
  CPanelStates panelStates_;
  int displayMode_ = 0;
  int channels_ = 0;
  int startCause_ = 0;
  int checkedSplit_ = -1;
  int gaugeLevel_ = 0;
  int panelCamera_ = 0;
  // The disk state the alert was last shown for (0: none since the state was
  // 0): a state already shown, answered or not, does not come back.
  int alertState_ = 0;
  bool dbAlertShown_ = false;  // the database alert, until it is answered
  bool loggedIn_ = false;
  bool autoSequence_ = false;
  bool exited_ = false;
  bool exitBusy_ = false;
  bool layoutKept_ = false;  // the next restart shows the split a settings upload kept
  bool splitChanging_ = false;
  bool openMarked_ = false;
  bool liveSoundPressed_ = false;
  CPanelButtons buttons_;
  CActionKeyMap actionKeys_;
  CBackupStateIndicator backupState_;
  CTrayIcon tray_;
  std::vector<CBitmapPairButton*> userButtons_;
  CImageAdjustDlg* imageAdjust_ = nullptr;
  CPosTextDlg* posText_ = nullptr;
  CSkinLabel* logo_ = nullptr;
  bool posShown_ = false;
  bool ptzChosen_ = false;  // the panel last chosen: PTZ, else image adjust
  std::string clockText_, dateText_, titleText_, savedDaysText_, volumeText_, nameText_;
  std::string gaugeTip_;
};

}  // namespace recorder
