// The main window's buttons: what each does once clicked, the rights they
// need (asked for with a log-in where the button allows it) and the
// programs they start.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records/program_arguments.h"
#include "common/records/program_records.h"
#include "platform/win/message_box.h"
#include "platform/win/process.h"
#include "platform/win/winmsg.h"
#include "recorder/recorder_messages.h"
#include "recorder/ui/image_adjust_dlg.h"
#include "recorder/ui/pos_text_dlg.h"
#include "recorder/ui/ptz_control_panel.h"
#include "recorder/skin_text.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {

namespace fs = std::filesystem;
using dvr::config::RIGHT_CONTROL;
using dvr::config::RIGHT_DESKTOP;
using dvr::config::RIGHT_EXPORT;
using dvr::config::RIGHT_SEARCH;
using dvr::config::RIGHT_SETUP;

namespace {

constexpr win::UINT kQuickSearchCamera = 0xFBD;  // to FastSeek: wParam the camera
// The tray icon's callback message and icon id (the recorder's own).
constexpr unsigned kTrayNotify = 0x0400 + 0x101;
constexpr unsigned kTrayIconId = 128;

void Inform(const std::string& text) {
  win::MessageBox(text, "DVR", win::MB_OK | win::MB_ICONINFORMATION);
}

// The current user's name, empty for none.
std::string UserName(const dvr::config::CConfigStore& config) {
  std::string name;
  return config.GetUserName(name) > 0 ? name : std::string();
}

}  // namespace

// Entry point for a click on the panel. The button's state is read first, as the new state the
// click asks for, and the role picks the handler. The refresh at the end runs whatever the handler
// decided, so a refused press does not stay on the screen.
void CRecorderDlg::OnControlClicked(const PanelControl& control, const CSkinPushButton& button) {
  const bool pressed = button.GetState() != 0;
  switch (control.role) {
    case PanelRole::kSplit:
      SelectSplit(control.index, true);
      break;
    case PanelRole::kCameraButton:
      OnCameraButton(control.index);
      break;
    case PanelRole::kRelayButton:
      OnRelayButton(control.index, pressed);
      break;
    case PanelRole::kSpeakButton:
      // Without a loaded system configuration, or with speakOut at 0, the click sends nothing.
      if (core_.system() != nullptr && core_.system()->speakOut != 0)
        core_.SetHornOutput(control.index, pressed ? 1 : 0, true);
      break;
    case PanelRole::kFunction:
      OnFunctionButton(control.index, button);
      break;
    default:
      break;
  }
  RefreshPanel();
}

// Second step of the dispatch, for controls with the function role. On/off functions pass on the
// button's state, while Open and Pos pass on its mark.
void CRecorderDlg::OnFunctionButton(int function, const CSkinPushButton& button) {
  switch (function) {
    case kExit:
      OnExitButton();
      break;
    case kLogin:
      // One button serves both ways: it logs in when nobody is logged in and out otherwise.
      LogInOut(!loggedIn_, false);
      break;
    case kAuto:
      SetAutoSequence(button.GetState() != 0);
      break;
    case kChange:
      core_.NextPage(false);
      break;
    case kEnlarge:
      RunShortcut(6);
      break;
    case kLiveSound:
      liveSoundPressed_ = button.GetState() != 0;
      core_.SetLiveSound(liveSoundPressed_);
      break;
    case kSetup:
      OnSetupButton();
      break;
    case kSearch:
      OnSearchButton();
      break;
    case kMotionSearch:
      OnMotionSearchButton();
      break;
    case kQuickSearch:
      OnQuickSearch();
      break;
    case kExtTvOut:
      OnExtTvOut();
      break;
    case kMinimise:
      OnMinimise();
      break;
    case kOpen:
      OnOpenButton(button.GetMark());
      break;
    case kERecord:
      SetEmergencyRecord(button.GetState() != 0);
      break;
    case kPos:
      ShowPosText(button.GetMark());
      break;
    default:
      break;
  }
}

// The login dialog comes first (unless FrameCount is 2), and the user then
// current needs the exit right in every case.
void CRecorderDlg::OnExitButton() {
  // Keeps a second click from starting another exit while the login dialog is still up.
  if (exitBusy_) return;
  exitBusy_ = true;
  // A missing system configuration counts as asking for the login.
  const bool askLogin = core_.system() == nullptr || core_.system()->frameCount != 2;
  // A log-in that fails ends the check here, before the right is looked at.
  const bool mayExit = (!askLogin || LogInOut(true, true)) &&
                       HasRight(dvr::config::RIGHT_EXIT, true, true);
  exitBusy_ = false;
  if (mayExit) ExitAndClose(kExitUser);
}

// Checks the current user first and offers a log-in only when the right is missing. The right is
// then checked again, because a successful log-in may have brought in another user who lacks it
// too. A failed log-in gives false.
bool CRecorderDlg::RightOnDemand(int bits) {
  if (HasRight(bits, true, false)) return true;
  return LogInOut(true, true) && HasRight(bits, true, true);
}

void CRecorderDlg::SelectSplit(int mode, bool apply) {
  // The flag turns away a nested call made while the split is still changing.
  if (splitChanging_ || !SplitButtonShown(mode, channels_)) return;  // the press springs back
  splitChanging_ = true;
  // With apply false only the checked button moves. Otherwise it moves only after the core has
  // accepted the split, so a refused mode leaves the old one checked.
  if (!apply || core_.SetSplit(mode, -1)) checkedSplit_ = mode;
  splitChanging_ = false;
  setFocus();
  RefreshPanel();
}

// The page that holds the camera; the buttons of the cameras then on the
// screen show pressed.
void CRecorderDlg::OnCameraButton(int camera) {
  // With no split on the screen there is no page to turn to.
  if (core_.currentSplit() <= 0) return;
  core_.SetPage(camera);
}

// With RelayAuth set the control right is needed; a refusal leaves the
// relay as it was, and its button with it.
void CRecorderDlg::OnRelayButton(int relay, bool on) {
  // The order matters: RightOnDemand may put up a login dialog, so it comes last and runs only
  // when relayAuth asks for it.
  if (core_.system() != nullptr && core_.system()->relayAuth != 0 &&
      !RightOnDemand(RIGHT_CONTROL))
    return;
  core_.engine().SetRelay(relay, on);
}

// Looks up the sibling's path by its file name; starting and error reporting are left to
// StartProgram.
bool CRecorderDlg::StartSibling(const char* executable, const std::vector<std::string>& arguments,
                                int failText) {
  return StartProgram(core_.engine().siblings().ProgramPath(executable), arguments, failText);
}

// Starts a program and tells the operator when that fails. A missing file and a failed start both
// leave pid empty and so share one message. A failText of 0 means no skin text, and the built-in
// English sentence is used.
bool CRecorderDlg::StartProgram(const fs::path& program, const std::vector<std::string>& arguments,
                                int failText) {
  std::error_code ec;
  std::optional<pid_t> pid;
  if (fs::is_regular_file(program, ec)) {
    // The program's own path goes first, as argument 0, and its folder becomes the working
    // directory.
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    pid = win::StartProcess(args, program.parent_path());
  }
  if (pid) return true;
  std::fprintf(stderr, "Recorder: %s could not be started\n", program.string().c_str());
  std::string text = failText != 0 ? GetSkinText(failText) : std::string();
  // Only a text with a %s placeholder gets the path filled in; others are shown as they stand.
  if (text.find("%s") != std::string::npos) text = SkinTextWith(failText, {program.string()});
  Inform(text.empty() ? "The program " + program.filename().string() + " could not be started."
                      : text);
  return false;
}

// Opens the setup program in one of two ways: killForSetup ends the recorder first, otherwise the
// recorder runs on and gets a tray icon.
void CRecorderDlg::OnSetupButton() {
  if (!RightOnDemand(RIGHT_SETUP)) return;
  std::error_code ec;
  // Checked before anything is shut down, since in the first mode the recorder would otherwise end
  // with no setup program to follow it.
  if (!fs::is_regular_file(core_.engine().siblings().ProgramPath("Configurator.exe"), ec)) {
    Inform(GetSkinText(31));
    return;
  }
  core_.Log(1, 0, 0, GetSkinText(66));
  if (core_.system() != nullptr && core_.system()->killForSetup != 0) {
    // The recorder's work is ended before the setup program starts, and done(0) then closes the
    // window whether or not that start succeeded.
    ExitProgram(kExitForShutdown);  // the mode before setup
    StartSibling("Configurator.exe", {"1"}, 0);
    done(0);
    return;
  }
  // The process id tells the setup program which recorder started it: process 4321 passes
  // "/h4321". A failed start returns before the tray icon is made.
  if (!StartSibling("Configurator.exe", {"/m", "/h" + std::to_string(::getpid())}, 0)) return;
  // A click on the icon brings the recorder back.
  tray_.Create(
      [this](unsigned) {
        tray_.Remove();
        showNormal();
        raise();
      },
      kTrayIconId, kTrayNotify, windowIcon(), "DVR");
}

void CRecorderDlg::OnSearchButton() {
  if (!RightOnDemand(RIGHT_SEARCH)) return;
  dvr::records::ReplayCommand command;
  // Read after the rights check, so a user who has just logged in is the one passed on. With no
  // name the field stays unset.
  if (const std::string user = UserName(core_.config()); !user.empty()) command.user = user;
  // The search is logged only once the program has started.
  if (StartSibling("Replay.exe", dvr::records::ReplayArguments(command), 13))
    core_.Log(1, 0, 0, GetSkinText(67));
}

// The search right is required, but the export right is only looked up, without offering a log-in.
// A user who lacks it still gets the search, with exportAllowed false.
void CRecorderDlg::OnMotionSearchButton() {
  if (!RightOnDemand(RIGHT_SEARCH)) return;
  const dvr::records::SifterCommand command{
      .cameraMask = core_.config().GetCameraMask(),
      .searchDatabase = true,
      .exportAllowed = HasRight(RIGHT_EXPORT, true, false)};
  if (StartSibling("Sifter.exe", dvr::records::SifterArguments(command), 32))
    core_.Log(1, 0, 0, UserName(core_.config()) + " " + GetSkinText(72));
}

void CRecorderDlg::OnQuickSearch() {
  // The program must be there before the message below is posted, as the camera travels in that
  // message and not as an argument. A copy already running can thus take a new camera.
  if (!core_.engine().FindOrStartProgram(kFastSeekProgram, 1, 0)) {
    Inform("The program FastSeek could not be started.");
    return;
  }
  win::PostMessage(kFastSeekProgram.title, kQuickSearchCamera,
                   static_cast<win::WPARAM>(core_.selectedCamera()), 0);
}

void CRecorderDlg::OnExtTvOut() {
  if (!core_.engine().siblings().FindOrStartProgram(kSpotRouterProgram, 1, 0,
                                                     WindowArgument(::getpid())))
    Inform("The program SpotRouter could not be started.");
}

void CRecorderDlg::OnMinimise() {
  // No log-in is offered here; a user without the desktop right just gets the text.
  if (HasRight(RIGHT_DESKTOP, true, false))
    showMinimized();
  else
    Inform(GetSkinText(43));
}

// The mark asks for the panel (with the control right); cleared, the panels
// close. A panel that cannot open clears the mark again.
void CRecorderDlg::OnOpenButton(bool mark) {
  if (!mark) {
    ClosePanels();
    return;
  }
  if (!RightOnDemand(RIGHT_CONTROL)) return;
  // A refused right returns above and leaves openMarked_ as it was; here it follows whether a
  // panel really opened.
  openMarked_ = OpenPanel();
}

// Shows the panel ptzChosen_ selects, for panelCamera_, and returns whether one could be shown.
// The image panel is hidden before the PTZ panel appears.
bool CRecorderDlg::OpenPanel() {
  if (ptzChosen_) {
    if (imageAdjust_ != nullptr) imageAdjust_->ShowPanel(false);
    CPtzControlPanel& panel = ptzPanel();
    panel.SelectCamera(panelCamera_, true);
    panel.ShowPanel(true, false);
    return true;
  }
  // The image panel needs to exist and displayMode_ to be 0; otherwise OnOpenButton gets false and
  // clears its mark.
  if (imageAdjust_ == nullptr || displayMode_ != 0) return false;
  // Camera and rights are brought up to date before the panel becomes visible, so it does not
  // appear with those of an earlier use.
  imageAdjust_->SelectCamera(panelCamera_, true);
  imageAdjust_->RefreshRights();
  imageAdjust_->ShowPanel(true);
  return true;
}

void CRecorderDlg::ShowPosText(bool show) {
  posShown_ = show;
  // Created at the first show and reused afterwards; hiding before that creates nothing.
  if (posText_ == nullptr && show) posText_ = new CPosTextDlg(this, core_);
  if (posText_ != nullptr) posText_->ShowPanel(show);
  RefreshPanel();
}

// Every camera records all its frames while E Record is on.
void CRecorderDlg::SetEmergencyRecord(bool on) {
  core_.SetEmergencyRecord(on);
  RefreshPanel();
}

void CRecorderDlg::ClosePanels() {
  // Cleared before the refresh, which would otherwise still find the mark set. Either panel may
  // not exist yet, hence the checks below.
  openMarked_ = false;
  if (ptzPanel_) ptzPanel_->ShowPanel(false, true);
  if (imageAdjust_ != nullptr) imageAdjust_->ShowPanel(false);
  RefreshPanel();
}

}  // namespace recorder
