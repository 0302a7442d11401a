/*
 * Turns window messages, core notices, timers and clicks into calls on the core, and the results
 * into a painted panel. StartUp comes first: it initialises the core, reads the system settings
 * and sets two timers, one for the clock and one that fires once to start the core. Notices change
 * the state fields, and RefreshPanel then brings the button widgets and the painted items in line
 * with them through IsPressed and LabelText. Some paths let events through while they wait, so
 * exited_ is set at the very start of an exit and tested after the waits in StartUp and
 * RequestRestart.
 */
#include "recorder/ui/recorder_dlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cstdio>

#include "common/config/config_file.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/systime.h"
#include "common/shell/headless.h"
#include "recorder/date_mode.h"
#include "recorder/ui/alert_dialog.h"
#include "recorder/ui/bitmap_pair_button.h"
#include "recorder/ui/control_hints.h"
#include "recorder/ui/image_adjust_dlg.h"
#include "recorder/ui/login_dialog.h"
#include "recorder/ui/pos_text_dlg.h"
#include "recorder/ui/ptz_control_panel.h"
#include "recorder/ui/skin_label.h"
#include "recorder/power_command.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"
#include "recorder/start_cause.h"

namespace recorder {

namespace {

constexpr int kBackgroundFull = 1;
constexpr int kBackgroundReduced = 2;
constexpr int kLogoElement = 110;
constexpr int kStartDelayMs = 500;
// Timer ids here must stay clear of the camera highlight timers (2000 + camera), because OnTimer
// offers an id to those first.
constexpr win::UINT kTimerClock = 150;
constexpr win::UINT kTimerStart = 151;
constexpr win::UINT kTimerBlink = 879;
// How long RequestRestart keeps the single screen up before it puts the remembered split back.
constexpr uint32_t kRestartSplitPauseMs = 400;

}  // namespace

CRecorderDlg::CRecorderDlg(int dateMode, std::filesystem::path libraryFolder, QWidget* parent)
    : shell::CShellDialog("DVR", parent),
      dateMode_(dateMode),
      core_(std::move(libraryFolder)),
      buttons_(*this, *this, [this](const PanelControl& control, CSkinPushButton& button) {
        OnControlClicked(control, button);
      }) {
  setObjectName("Recorder Class");
  // Without tracking, Qt sends move events only while a button is held, and a plain mouse move
  // would not count as the user's activity.
  setMouseTracking(true);
  QRect background;
  // A skin without the full background still gives a usable window of 1024 x 768.
  if (!facekit::GetItemRect(kBackgroundFull, background)) background = QRect(0, 0, 1024, 768);
  setFixedSize(background.size());
  if (!IsRegistered()) {
    std::fprintf(stderr, "Recorder: the window \"DVR\" could not be registered for messages\n");
  }
}

CPtzControlPanel& CRecorderDlg::ptzPanel() {
  if (ptzPanel_) return *ptzPanel_;
  ptzPanel_ = std::make_unique<CPtzControlPanel>(core_, core_.channelCount(), this);
  // Its IMAGE button turns back to the image adjustment panel, chosen from
  // then on (when that panel can show).
  ptzPanel_->SetOnImage([this] {
    if (imageAdjust_ == nullptr || displayMode_ != 0) return;
    // Must change before OpenPanel, which opens the panel last chosen; with the flag still set it
    // would bring the PTZ panel back.
    ptzChosen_ = false;
    ptzPanel_->ShowPanel(false, true);
    openMarked_ = OpenPanel();
    RefreshPanel();
  });
  return *ptzPanel_;
}

// Stops the core when the dialog goes without an exit having run. A failed start has already gone
// through ExitProgram. The skin is then detached, so that it does not repaint into a destroyed
// window.
CRecorderDlg::~CRecorderDlg() {
  if (!exited_ && startCause_ == 0) ExitProgram(kExitUser);
  facekit::AttachWindow(kBackgroundFull, nullptr);
}

bool CRecorderDlg::StartUp() {
  const dvr::config::ConfigFile file;
  if (file.Int("System", "AUTOSTART", 0) != 0) {
    const int seconds = file.Int("System", "Auto_DTime", 0);
    const uint32_t until = win::GetTickCount() + static_cast<uint32_t>(std::max(0, seconds)) * 1000;
    // The signed difference keeps the wait right when the tick count wraps: with until at 5 and
    // the count at 0xFFFFFFFB, the difference is 10 and the wait goes on. A negative Auto_DTime
    // was raised to 0 and ends the loop at once.
    while (static_cast<int32_t>(until - win::GetTickCount()) > 0) {
      // Events are handled during the wait, so an exit request can arrive before the core is
      // initialised.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      win::Sleep(10);
    }
    if (exited_) return true;  // stopped while waiting: nothing was started
  }
  facekit::AttachWindow(kBackgroundFull, this);  // the skin repaints its items here
  startCause_ = core_.Init(this, false);
  if (startCause_ != kStartOk) {
    ReportCause(startCause_);
    ExitProgram(kExitFailedStart);
    return false;
  }
  // Sets the default user before the first layout. Nobody is logged in yet, so no log-off is
  // logged.
  LogInOut(false, false);
  const dvr::config::tagSYSTEM_CONFIG& s = *core_.system();
  channels_ = core_.channelCount();
  titleText_ = SkinTextWith(100, {channels_}, "DVR 2.0.0.4 - %d CH");
  // The length is bounded by the array, so a name that fills the field without a terminating zero
  // is not read past its end.
  nameText_ = std::string(s.name, strnlen(s.name, sizeof s.name));
  SetDisplayMode(core_.screenSizeMode());
  checkedSplit_ = core_.currentSplit();
  TickClock();
  SetTimer(kTimerClock, 1000);
  SetTimer(kTimerStart, kStartDelayMs);
  core_.Log(1, 0, 0, GetSkinText(65));
  actionKeys_.Load(ActionKeyFile());
  CreateUserButtons();
  logo_ = new CSkinLabel(this, kLogoElement);
  logo_->LoadBitmap(core_.engine().siblings().ProgramPath("slogo.bmp"));
  // SetDisplayMode ran before the logo existed, so LayOutControls could not set its visibility and
  // it is set here once.
  logo_->setVisible(displayMode_ == 0);
  // The panel's PTZ button turns to the PTZ panel, which is chosen from then on.
  imageAdjust_ = new CImageAdjustDlg(this, core_, [this] {
    ptzChosen_ = true;
    openMarked_ = OpenPanel();
    RefreshPanel();
  });
  return true;
}

void CRecorderDlg::ReportCause(int cause) {
  const CauseReport report = ReportOfCause(cause);
  const std::string text = GetSkinText(report.skinText);
  // The settings that were refused or limited may be why.
  const std::string settings = core_.config().Problems().Text();
  win::MessageBox((text.empty() ? "The recorder could not be started." : text) +
                      (settings.empty() ? "" : "\n\n" + settings),
                  "DVR", win::MB_OK | win::MB_ICONSTOP);
  // The log gets the skin text alone, without the fallback sentence or the settings problems shown
  // in the box.
  if (report.logged) core_.Log(1, 0, 0, text);
}

void CRecorderDlg::OnTimer(win::UINT id) {
  if (OnHighlightTimer(id)) return;
  if (id == kTimerClock) {
    backupState_.Poll();
    TickClock();
  } else if (id == kTimerStart) {
    // The timer would go on firing, so it is killed first and the core is started once.
    KillTimer(kTimerStart);
    StartCore();
  } else if (id == kTimerBlink) {
    buttons_.OnBlinkTick();
  }
}

void CRecorderDlg::StartCore() {
  core_.Start();
  // The Auto button may have been pressed before the core ran; the page sequence it asked for
  // begins here.
  if (autoSequence_) core_.StartScreenSequence();
  if (!shell::IsHeadless()) {
    raise();
    activateWindow();
  }
}

void CRecorderDlg::TickClock() {
  const win::SYSTEMTIME now = win::GetLocalTime();
  // The texts are kept as strings for paintEvent and the accessors. The refresh that follows also
  // redraws the whole window once a second, even when nothing else has changed.
  clockText_ = FormatTime(now.wHour, now.wMinute, now.wSecond);
  dateText_ = FormatDate(dateMode_, now.wYear, now.wMonth, now.wDay);
  RefreshPanel();
}

void CRecorderDlg::SetDisplayMode(int mode) {
  // Modes outside 0 to 2 are pulled to the nearest end, so a stored 5 becomes 2, the black screen
  // without a panel.
  displayMode_ = std::clamp(mode, 0, 2);
  core_.SetScreenSize(displayMode_);
  LayOutControls();
  RefreshPanel();
}

// Rebuilds the control list from the mode, the system's counts and the cameras the current user
// may see. It must run again after a change of user or mode. While the core has no system
// settings, the sensor, relay and speaker facts keep their defaults.
void CRecorderDlg::LayOutControls() {
  PanelFacts facts;
  facts.channels = channels_;
  if (const auto* s = core_.system()) {
    facts.sensors = s->sensorCount;
    // Both kinds of relay share one row of numbers: 4 relays and 8 extended ones give 12.
    facts.relays = s->relayCount + s->relayExCount;
    facts.speakOut = s->speakOut != 0;
  }
  facts.visibleCameras = core_.config().GetCameraMask();
  controls_ = PanelControls(displayMode_, facts);
  buttons_.LayOut(controls_);
  for (QWidget* button : userButtons_) button->setVisible(displayMode_ == 0);  // mode 0 only
  if (logo_ != nullptr) logo_->setVisible(displayMode_ == 0);
  // Runs after the new controls are in place; mode 0 alone keeps an opened panel.
  if (displayMode_ != 0 && openMarked_) ClosePanels();
  if (displayMode_ != 0 && posShown_) ShowPosText(false);  // mode 0 only, as its button
}

std::string CRecorderDlg::LabelText(const PanelControl& control) const {
  switch (control.role) {
    case PanelRole::kClock:
      return clockText_;
    case PanelRole::kDate:
      return dateText_;
    case PanelRole::kTitle:
      return titleText_;
    case PanelRole::kSavedDays:
      return savedDaysText_;
    case PanelRole::kRecorderName:
      return nameText_;
    case PanelRole::kVolume:
      return volumeText_;
    case PanelRole::kPanelCamera:
      // Cameras count from 0 inside and from 1 on the panel, so camera 0 reads "1".
      return std::to_string(panelCamera_ + 1);
    default:
      return {};
  }
}

// The Auto button: pressed, the pages change by themselves every
// SCR_AutoChange seconds once capture runs; released, they stay.
void CRecorderDlg::SetAutoSequence(bool on) {
  autoSequence_ = on;
  if (on)
    core_.StartScreenSequence();
  else
    core_.StopScreenSequence();
  RefreshPanel();
}

// Decides the look of painted items and button widgets alike, from the current state and not from
// the last click. The special roles come first; what remains is looked up in the lamp states, and
// a split button is also down when it is the checked split.
bool CRecorderDlg::IsPressed(const PanelControl& control) const {
  if (control.role == PanelRole::kFunction) {
    switch (control.index) {
      case kLogin:
        return loggedIn_;
      case kAuto:
        return autoSequence_;
      case kOpen:
        return openMarked_;
      case kLiveSound:
        return liveSoundPressed_;
      case kERecord:
        return core_.emergencyRecord();
      case kPos:
        return posShown_;
      default:
        return false;
    }
  }
  if (control.role == PanelRole::kBackupLamp) return backupState_.on();
  // A relay button borrows the state of the lamp with the same index, so it shows what the relay
  // notices reported.
  if (control.role == PanelRole::kRelayButton)
    return panelStates_.IsOn({PanelRole::kRelayLamp, control.index, 0});
  // A camera button is down while its camera has a cell in the layout shown. With no split running
  // the layout is not asked.
  if (control.role == PanelRole::kCameraButton)
    return core_.currentSplit() > 0 && core_.layout().CellOfCamera(control.index) >= 0;
  if (panelStates_.IsOn(control)) return true;
  return control.role == PanelRole::kSplit && control.index == checkedSplit_;
}

void CRecorderDlg::RefreshPanel() {
  buttons_.Refresh([this](const PanelControl& control) { return IsPressed(control); },
                   [this](const PanelControl& control) {
                     return panelStates_.IsBlinking(control.index);
                   });
  update();
}

void CRecorderDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (displayMode_ == 2) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.fillRect(rect(), Qt::black);
  facekit::DrawItem(kBackgroundFull, painter, facekit::Look::Normal);
  // The reduced background is laid over the full one, so the order of the two matters.
  if (displayMode_ == 1) facekit::DrawItem(kBackgroundReduced, painter, facekit::Look::Normal);
  for (const PanelControl& control : controls_) {
    // The gauge has a separate element for its level, so its own control element is not drawn; at
    // level 0 nothing appears.
    if (control.role == PanelRole::kDiskGauge) {
      if (gaugeLevel_ > 0) facekit::DrawItem(DiskGaugeElement(gaugeLevel_), painter);
      continue;
    }
    if (PanelButtonKind(control) >= 0) continue;  // a button draws itself
    facekit::DrawItem(control.element, painter,
                      IsPressed(control) ? facekit::Look::Pressed : facekit::Look::Normal);
    const std::string text = LabelText(control);
    if (!text.empty()) facekit::DrawItemText(control.element, painter, text);
  }
  if (const CFrameRateDisplay* rates = core_.frameRates()) {
    painter.setPen(Qt::yellow);
    for (const CFrameRateDisplay::Line& line : rates->Lines())
      painter.drawText(line.x, line.y, QString::fromStdString(line.text));
  }
}

std::string CRecorderDlg::ToolTipAt(QPoint point) const {
  if (displayMode_ == 2) return {};
  // The gauge is tested before the loop because the element on screen depends on its level; the
  // loop skips the gauge's control for the same reason.
  if (displayMode_ == 0 && gaugeLevel_ > 0 &&
      facekit::HitTest(DiskGaugeElement(gaugeLevel_), point))
    return gaugeTip_;
  for (const PanelControl& control : controls_) {
    if (control.role == PanelRole::kDiskGauge || !facekit::HitTest(control.element, point))
      continue;
    // The network lamp lists the server's clients while it has any.
    if (control.role == PanelRole::kNetClientsLamp && !panelStates_.netClients().empty())
      return panelStates_.netClients();
    // The first control hit decides, even when its tooltip is empty; controls later in the list
    // are not tried.
    return ElementTooltip(control.element);
  }
  return {};
}

bool CRecorderDlg::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const std::string tip = ToolTipAt(help->pos());
    if (!tip.empty()) {
      QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
      return true;
    }
  }
  // An empty tip falls through to the base class, as other events do.
  return shell::CShellDialog::event(e);
}

void CRecorderDlg::NoteActivity() {
  if (loggedIn_) core_.NoteUserActivity();
}

void CRecorderDlg::mousePressEvent(QMouseEvent*) { NoteActivity(); }

void CRecorderDlg::mouseMoveEvent(QMouseEvent*) { NoteActivity(); }

// Watches presses and moves on the filtered widgets without taking them: the event still goes on
// to the base class and its widget.
bool CRecorderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)
    NoteActivity();
  return shell::CShellDialog::eventFilter(watched, event);
}

bool CRecorderDlg::HasRight(int bits, bool all, bool showMessage) {
  // The rights are those of the current user, so the answer can change with LogInOut and should
  // not be kept.
  const bool held = core_.config().HasRights(bits, all) != 0;
  if (!held && showMessage) {
    win::MessageBox(GetSkinText(11), "DVR", win::MB_OK | win::MB_ICONINFORMATION);
  }
  return held;
}

void CRecorderDlg::keyPressEvent(QKeyEvent* event) {
  if (FilterKey(event->key(), event->modifiers(), false)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CRecorderDlg::closeEvent(QCloseEvent* event) {
  // Alt+F4 and the window's close box do not end the recorder.
  if (!exited_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// QDialog calls this for the Escape key, which would otherwise end the dialog while the recorder
// runs.
void CRecorderDlg::reject() {
  if (exited_) QDialog::reject();
}

win::LRESULT CRecorderDlg::OnMessage(const win::Message& m) {
  const uintptr_t wParam = m.wParam;
  switch (m.message) {
    case win::WM_CLOSE:  // ends the recorder in order, as a user exit does
    case WM_EXIT_PROGRAM:
      // A request that does not come from the program folder is answered with 0 and changes
      // nothing.
      if (!FromProgramFolder(m)) return 0;
      ExitAndClose(kExitUser);
      return 1;
    case WM_SYSTEM_SHUTDOWN:
      if (!FromProgramFolder(m)) return 0;
      // The core is stopped before the power command runs, so that recording has ended in order
      // when the machine goes down.
      ExitProgram(kExitForShutdown);
      ShutdownWindows(wParam != 0);
      done(0);
      return 1;
    case WM_REQUEST_RESTART:
      RequestRestart(static_cast<unsigned>(wParam));
      return 1;
    case WM_CORE_ANSWER:
      return 1;
    case WM_LOGIN_KEYPAD:
      // Keypad keys have a receiver only while LogInOut has the dialog open; otherwise 0 tells the
      // sender the key was not taken.
      if (loginDialog_ == nullptr) return 0;
      loginDialog_->KeypadKey(static_cast<int>(wParam));
      return 1;
    case win::WM_COPYDATA:
      return OnCopyData(m);
    default:
      if (auto result = OnProgramMessage(m)) return *result;
      return shell::DefWindowProc(this, m);
  }
}

// Gives 1 for a notice it handled and 0 for one it does not know; a preset gives the PTZ panel's
// own result.
intptr_t CRecorderDlg::OnCoreNotice(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_DB_VOLUME:
      OnVolumeNotice(static_cast<int>(wParam), static_cast<int>(lParam));
      return 1;
    case WM_DB_DAYCOUNT:
      savedDaysText_ = SkinTextWith(42, {static_cast<int>(wParam)}, "%d days saved");
      RefreshPanel();
      return 1;
    case WM_SPLIT_CHANGED:
      checkedSplit_ = static_cast<int>(wParam);
      RefreshPanel();
      return 1;
    case WM_SHOW_SPLIT:
      // The page is set only after the core accepted the split, since it belongs to that split. A
      // refusal leaves the checked button as it was.
      if (core_.SetSplit(static_cast<int>(wParam), -1)) {
        core_.SetPage(static_cast<int>(lParam));
        checkedSplit_ = static_cast<int>(wParam);
        RefreshPanel();
      }
      return 1;
    case WM_CAMERA_SELECTED:
      panelCamera_ = static_cast<int>(wParam);
      RefreshPanel();
      return 1;
    case WM_PTZ_PRESET:
      // A preset can arrive before anybody opened the PTZ panel, so this makes the panel, still
      // hidden. The camera is in wParam and the preset in lParam.
      return ptzPanel().GoToPreset(static_cast<int>(lParam), static_cast<int>(wParam));
    case WM_IO_STATE:
      // lParam packs two values: 0x00030002 is kind 2 with bits 3. A notice for a camera other
      // than the panel's is dropped, and so is one that comes before the panel exists.
      if (ptzPanel_ && static_cast<int>(wParam) == ptzPanel_->model().camera())
        ptzPanel_->ShowIoState(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFF));
      return 1;
    case WM_COLOR_CHANGED:
      if (imageAdjust_ != nullptr && imageAdjust_->isVisible())
        imageAdjust_->Refresh(static_cast<int>(wParam));
      return 1;
    case WM_DB_FAILURE:
      // One alert stands for repeated failures until ShowAlert clears the flag.
      if (!dbAlertShown_) {
        dbAlertShown_ = true;
        ShowAlert(true, GetSkinText(41), 0);
      }
      return 1;
    case WM_RECORDING_STATE:
      // Lamp notices redraw the panel only when the stored state really changed.
      if (panelStates_.SetCameraLamp(static_cast<int>(wParam), static_cast<int>(lParam))) RefreshPanel();
      return 1;
    case WM_LOSS_STATE:
      OnBlinkNotice(static_cast<int>(wParam), lParam != 0);
      return 1;
    case WM_SENSOR_STATE:
      if (panelStates_.SetSensorLamp(static_cast<int>(wParam), static_cast<int>(lParam))) RefreshPanel();
      return 1;
    case WM_RELAY_STATE:
      if (panelStates_.SetRelayLamp(static_cast<int>(wParam), static_cast<int>(lParam))) RefreshPanel();
      return 1;
    case WM_SPEAK_STATE:
      if (panelStates_.SetSpeak(static_cast<int>(wParam), static_cast<int>(lParam))) RefreshPanel();
      return 1;
    case WM_LOGOFF:
      LogInOut(false, false);
      return 1;
    case WM_SYSTEM_SHUTDOWN:
      ExitProgram(kExitForShutdown);
      ShutdownWindows(wParam != 0);
      done(0);
      return 1;
    default:
      return 0;
  }
}

// A camera button blinks while its camera has lost its video; one timer
// blinks them all.
void CRecorderDlg::OnBlinkNotice(int camera, bool on) {
  // Taken before the change, to tell the first blinking camera from later ones. If camera 2 goes
  // dark and then camera 5, only the first starts the timer; it is killed when both have their
  // video back.
  const bool wasBlinking = panelStates_.Blinking();
  if (!panelStates_.SetBlink(camera, on)) return;
  if (panelStates_.Blinking() && !wasBlinking) SetTimer(kTimerBlink, CPanelStates::kBlinkPeriodMs);
  if (!panelStates_.Blinking()) KillTimer(kTimerBlink);
  RefreshPanel();
}

// Handles the database's volume notice: updates the volume label and the gauge, then works out the
// disk state, which may raise an event, show or hide the alert and halt saving.
void CRecorderDlg::OnVolumeNotice(int volumes, int current) {
  VolumeNotice notice{.volumes = volumes, .current = current};
  core_.database().GetCurrVolumeDrive(&notice.drive, &notice.volumeNo, &notice.volumeCount);
  volumeText_ = VolumeLabelText(notice);
  const int level = DiskGaugeLevel(notice);
  // A level of 0 leaves the gauge and its tooltip as they last were.
  if (level > 0) {
    gaugeLevel_ = level;
    // The indexes count from 0 and are shown from 1: current 1 of 4 volumes on drive D, with
    // volumeNo 0 of 2, gives "2/4 (D: 1/2)" in the built-in format. A missing drive letter shows
    // as "?".
    gaugeTip_ = SkinTextWith(1094,
                             {current + 1, volumes, notice.drive ? notice.drive : '?',
                              notice.volumeNo + 1, notice.volumeCount},
                             "%d/%d (%c: %d/%d)");
  }
  const dvr::config::tagSYSTEM_CONFIG& s = *core_.system();
  const DiskWarningSettings settings{s.diskWarningUse, s.diskWarningValue, s.diskWarningOption,
                                     s.diskWarningSave};
  const int state = DiskState(notice, settings, core_.engine().IsDateWarningDue());
  // The event goes out on each notice with a non-zero state, whether or not the alert is shown
  // again.
  if (state != 0) RaiseDiskEvent(state);
  // In state 0, "shown" means that some alert is still noted and may be hidden. In another state
  // it means that this very state was alerted, so going from state 1 to 2 counts as not shown.
  const bool shown = state == 0 ? alertState_ != 0 : state == alertState_;
  const DiskAlertStep step = NextDiskAlert(state, shown);
  if (step.action == DiskAlertStep::kHide) {
    alertState_ = 0;
    // The answer -1 hides the alert without lifting a save halt.
    ShowAlert(false, {}, -1);
  } else if (step.action == DiskAlertStep::kShow) {
    alertState_ = state;
    if (step.haltSaving) core_.SetSaveHalt(true);
    const std::string text = GetSkinText(step.skinText);
    ShowAlert(true, text, step.kind);
    core_.Log(5, 0, 0, text);
  }
  win::SYSTEMTIME first{};
  if (core_.database().GetFirstTimeOfDB(&first)) SHF_WriteDBPosInfo(&first);
  RefreshPanel();
}

// The disk event of the state, so that its configured actions run.
void CRecorderDlg::RaiseDiskEvent(int state) {
  events::tagALARM_EVENT event;
  event.kind = dvr::config::EK_DISK;
  // The disk event is not tied to one index, hence -1.
  event.index = -1;
  event.state = state;
  event.act = 1;
  event.time = core_.GetTimeSeconds();
  core_.PostEvent(event);
}

void CRecorderDlg::ShowAlert(bool show, const std::string& text, int kind) {
  if (show) {
    if (shell::IsHeadless()) std::fprintf(stderr, "Recorder: alert: %s\n", text.c_str());
    // One dialog, made on first need, serves both the disk and the database alerts, so a later
    // text replaces the one on show.
    if (alert_ == nullptr)
      alert_ = new CAlertDlg(this, [this](int answer) { ShowAlert(false, {}, answer); });
    alert_->ShowAlert(text, kind);
    return;
  }
  if (kind == CAlertDlg::kAnswerExit) {
    // Returns before the flags are cleared: the alert stays up while the Exit button's steps run,
    // and a cancelled exit leaves it unanswered.
    OnExitButton();
    return;
  }
  if (kind == CAlertDlg::kAnswerRestartPeriod) core_.engine().RestartDateWarning();
  if (kind == CAlertDlg::kAnswerContinue || kind == CAlertDlg::kAnswerRestartPeriod)
    core_.SetSaveHalt(false);
  // The alert goes: the database's next refusal is reported again.
  if (dbAlertShown_) core_.router().RearmDiskWarningPopup();
  dbAlertShown_ = false;
  if (alert_ != nullptr) alert_->hide();
}

bool CRecorderDlg::LogInOut(bool logIn, bool showMessages) {
  std::string name;
  if (logIn) {
    // A second log-in is refused while the dialog is open, since events still arrive during it.
    if (loginDialog_ != nullptr) return false;
    CLoginDlg dialog(this, core_.config().GetAllUser());
    // Points to a local object, so that keypad keys and ExitProgram can reach the open dialog. It
    // must be cleared as soon as the dialog returns, before the object goes out of scope.
    loginDialog_ = &dialog;
    const int result = RunLoginDialog(dialog);
    loginDialog_ = nullptr;
    if (result != kLoginResultOk) return false;
    // A log-in asked with messages only authorises an action.
    core_.SetUser(true, dialog.GetRecord(), !showMessages);
    if (!shell::IsHeadless()) activateWindow();
    loggedIn_ = true;
    core_.config().GetUserName(name);
    core_.Log(4, 0, 0, name + " " + GetSkinText(68));
    core_.NoteUserActivity();  // the log-off count starts
  } else {
    // The name is read before SetUser puts the default user back; afterwards it would no longer be
    // that of the user who leaves.
    if (loggedIn_ && core_.config().GetUserName(name) > 0) {
      core_.Log(4, 0, 0, name + " " + GetSkinText(77));
    }
    core_.SetUser(false, {}, true);
    loggedIn_ = false;
    ClosePanels();  // the panel went with the user
  }
  if (posText_ != nullptr) posText_->RefreshText();  // the new user's rights
  // The operator without the desktop right cannot leave the recorder minimised.
  if (core_.systemKeysLocked() && isMinimized()) showNormal();
  LayOutControls();
  RefreshPanel();
  return true;
}

void CRecorderDlg::ExitProgram(int mode) {
  if (exited_) return;
  // Set before any of the work, because the stop lets messages through: a second exit request then
  // returns at once instead of stopping the core twice.
  exited_ = true;
  if (loginDialog_ != nullptr) loginDialog_->reject();  // nobody logs in to a recorder that ends
  // After a failed start there is no running core to stop, so only the log entry and StopAll
  // remain.
  if (mode != kExitFailedStart) {
    // The start still due must not fire while the stop waits for the
    // core's threads and lets messages through.
    KillTimer(kTimerStart);
    // The colours are saved while the core still runs.
    core_.SaveColors();
    core_.Stop(true);
    KillTimer(kTimerClock);
    if (alert_ != nullptr) alert_->hide();
    if (posText_ != nullptr) posText_->ShowPanel(false);
  }
  core_.Log(1, 0, 0, GetSkinText(69));
  core_.StopAll(mode, false);
}

void CRecorderDlg::ExitAndClose(int mode) {
  // Does nothing when the recorder has already exited; the dialog is ended all the same.
  ExitProgram(mode);
  done(0);
}

void CRecorderDlg::ShutdownWindows(bool powerOff) { RunPowerCommand(powerOff); }

// Bit 0 restarts the core, bit 1 only logs the user off, and both may be set. With neither, as
// with bits 0, the window is still raised and the preview laid out again.
void CRecorderDlg::RequestRestart(unsigned bits) {
  if (exited_) return;
  // The split to show again: the one a settings upload kept, else the one
  // shown now.
  if (!layoutKept_) {
    const int split = core_.currentSplit() > 0 ? core_.currentSplit() : checkedSplit_;
    // Page -1 goes with a split that is only remembered from the button, as no layout is running
    // to give a page.
    core_.RememberSplit(split, core_.currentSplit() > 0 ? core_.layout().page() : -1);
  }
  layoutKept_ = false;
  // Forgets the alerted disk state, so that a state which still holds can raise its alert again.
  alertState_ = 0;
  show();
  raise();
  if ((bits & 1u) != 0) {
    // A start still pending from StartUp or an earlier restart must not fire while the core is
    // being stopped.
    KillTimer(kTimerStart);
    // The user's switches are released while the old core can still take the calls: page sequence,
    // log-in, emergency recording and live sound.
    SetAutoSequence(false);
    LogInOut(false, false);
    SetEmergencyRecord(false);
    liveSoundPressed_ = false;
    core_.SetLiveSound(false);
    core_.Stop(true);
    // Restart only prepares the core; capture starts later through the same one-shot timer as
    // after StartUp. On failure the cause is shown and the dialog ends with result 1.
    const int cause = core_.Restart(this);
    if (cause != kStartOk) {
      startCause_ = cause;
      ReportCause(cause);
      ExitProgram(kExitFailedStart);
      done(1);
      return;
    }
    SetTimer(kTimerStart, kStartDelayMs);
    core_.Log(1, 0, 0, GetSkinText(70));
    LogInOut(false, false);
    // The new settings may hold another screen size, so the controls are laid out again.
    SetDisplayMode(core_.screenSizeMode());
  }
  if ((bits & 2u) != 0) LogInOut(false, false);
  // The board lays its preview out anew: the remembered split, a single
  // screen of the first camera for a moment, and the remembered split again.
  core_.RestoreSplit();
  core_.SetSplit(1, 0);
  const uint32_t since = win::GetTickCount();
  // Waits on the tick difference while events still run, which lets the single screen take effect
  // before the split returns.
  while (win::TickDiff(win::GetTickCount(), since) < kRestartSplitPauseMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // An exit may have come in during the wait; the stopped core must not be asked for a split any
    // more.
    if (exited_) return;
  }
  // The checked button follows the core only when the split was really restored.
  if (core_.RestoreSplit()) checkedSplit_ = core_.currentSplit();
  RefreshPanel();
}

}  // namespace recorder
