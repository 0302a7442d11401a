#pragma once
// CRecorderDlg: the recorder's one window, "DVR". It owns the recorder core,
// draws the skinned panel of its display mode (clock, date, title, disk gauge,
// split, camera and function buttons, indicators), starts the core 500 ms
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
#include "recorder/ui/disk_gauge.h"
#include "recorder/ui/panel_layout.h"
#include "recorder/ui/panel_states.h"
#include "recorder/recorder_core.h"

namespace recorder {

class CAlertDlg;
class CLoginDlg;
class CPtzControlPanel;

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
  // The tooltip at a point of the window: the disk gauge's, or the
  // network-clients lamp's (the server's client list while it has clients);
  // empty where none is.
  std::string ToolTipAt(QPoint point) const;
  // Runs the installer's reboot or power-off command (nothing when none is set).
  void ShutdownWindows(bool powerOff);
  void RequestRestart(unsigned bits);

  CRecorderCore& core() { return core_; }
  // The PTZ control panel, made hidden on first use for the core's cameras.
  CPtzControlPanel& ptzPanel();
  const std::vector<PanelControl>& controls() const { return controls_; }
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
  void TickClock();
  void StartCore();
  void OnVolumeNotice(int volumes, int current);
  void RaiseDiskEvent(int state);
  void OnControlClicked(const PanelControl& control);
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
  std::string clockText_, dateText_, titleText_, savedDaysText_, volumeText_, nameText_;
  std::string gaugeTip_;
};

}  // namespace recorder
