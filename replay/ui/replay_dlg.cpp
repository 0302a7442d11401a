/*
 * Ties the playback window together: it owns the engine, the play control and the panels, and
 * connects them with callbacks. Decoded frames enter at OnFrame, on the window's thread or another
 * one, and reach the display through ShowFrameNow, which runs on the window's thread. Frames from
 * another thread wait in a queue guarded by a mutex until DrainFrames takes them. Work that moves
 * the engine's position first calls StopPlayback, which joins the play thread and empties that
 * queue. StartUp loads the skin, sets up the panels, opens the recordings and settles the camera
 * permissions before it carries out a jump.
 */
#include "replay/ui/replay_dlg.h"

#include <QDate>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QToolTip>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "common/shell/headless.h"
#include "common/shell/window_picture.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "replay/bookmark_list.h"
#include "replay/frame_info.h"
#include "replay/sound_output.h"
#include "replay/replay_login.h"
#include "replay/ui/replay_cursors.h"

namespace replay {

using dvr::config::ConfigFile;
using recstore::tagSAVEPARAM;

namespace {

// A frame header must carry this value before a search result is shown or a frame is bookmarked.
constexpr uint16_t kMarker = 0x0202;
// Upper limit in bytes for the text copied with one frame.
constexpr size_t kMaxText = 5120;
// Frames a play thread may have handed off before it waits for the window.
constexpr size_t kMaxWaitingFrames = 4;
constexpr win::UINT kAdministratorTimer = 1000;
// A left press inside this strip starts dragging the window.
const QRect kDragStrip(0, 0, 900, 20);
// The items with a tooltip: the main window's buttons, then the play buttons.
constexpr int kToolTipItems[] = {3,  16, 17, 18, 19, 52, 53, 42, 43, 44, 45, 46, 31, 50, 51, 33, 79, 81, 82,
                                 83, 23, 24, 25, 26, 27, 28, 20, 21, 191};

enum StatusItem : int {
  kItemBackground = 1, kItemCalendar = 2, kItemDisplay = 15, kItemTime = 55, kItemCamera = 56, kItemEvent = 57,
  kItemDate = 58, kItemStatus = 59, kItemCaption = 60, kItemBytes = 70, kItemCodec = 71,
  kItemSize = 86, kItemModeCaption = 89,
};

std::string SkinText(int number) { return facekit::GetText(number).value_or(std::string()); }

void ShowMessage(int text) { win::MessageBox(SkinText(text), kWindowTitle, win::MB_OK); }

// The day of the week and the milliseconds stay zero, since a jump time does not carry them.
win::SYSTEMTIME TimeOf(const dvr::records::JumpTime& t) {
  win::SYSTEMTIME time{};
  time.wYear = static_cast<uint16_t>(t.year);
  time.wMonth = static_cast<uint16_t>(t.month);
  time.wDay = static_cast<uint16_t>(t.day);
  time.wHour = static_cast<uint16_t>(t.hour);
  time.wMinute = static_cast<uint16_t>(t.minute);
  time.wSecond = static_cast<uint16_t>(t.second);
  return time;
}

}  // namespace

CReplayDlg::CReplayDlg(std::unique_ptr<EnginePort> engine, ReplayOptions options)
    : shell::CShellDialog(kWindowTitle), engine_(std::move(engine)), options_(std::move(options)) {
  setObjectName("ReplayDlg");
  setWindowTitle(kWindowTitle);
  CPlayControl::Hooks hooks;
  // The panel does not exist yet at this point. The lambda looks it up when called, so the hook
  // must not run before the constructor has made it.
  hooks.speedStep = [this] { return playPanel_->GetSpeedStep(display_.splitCount() > 1); };
  hooks.direction = [this](bool backward) {
    // Queued, so that the display is changed on the window's thread whichever thread calls the
    // hook; the view mode is read there too.
    QMetaObject::invokeMethod(this, [this, backward] {
      if (viewMode_ == 1) display_.SetDirection(backward);
    }, Qt::QueuedConnection);
  };
  hooks.ended = [this] { QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection); };
  control_ = std::make_unique<CPlayControl>(*engine_, std::move(hooks));
  soundSink_ = MakeSoundSink();
  soundConverter_ = MakeSoundConverter();
  CPlayPanel::Owner owner;
  owner.checkFrameShown = [this] { return CheckFrameShown(); };
  owner.viewMode = [this] { return viewMode_; };
  owner.thumbnailPlayable = [this] { return viewMode_ == 2 && thumbnails_->level() == 3; };
  owner.startPlay = [this](PlayState state) { StartPlay(state); };
  owner.stopPlay = [this] { StopPlayback(); };
  owner.step = [this](bool forward) { SingleStep(forward); };
  owner.returnToSelectedMinute = [this] { ReturnToSelectedMinute(); };
  playPanel_ = std::make_unique<CPlayPanel>(
      *control_,
      ReadPlaySettings(options_.programFolder / "Replay.ini", dvr::config::ConfigFilePath()), owner);
  timeline_ = std::make_unique<CTimeline>(*engine_, display_, TimelineOwner());
  splitPanel_ = std::make_unique<CSplitPanel>(*this, display_, *engine_);
  imagePanel_ = std::make_unique<CImagePanel>(*this, display_);
  toolsPanel_ = std::make_unique<CToolsPanel>(*this, display_);
  display_.SetRegionSink([this](int, const PixelRect& rect) { imagePanel_->ZoomRegion(rect); });
  // The frames are drained before returning, so the thumbnail search finds its picture already in
  // the display when it goes on.
  thumbnails_ = std::make_unique<CThumbnailSearch>(display_, [this](const win::SYSTEMTIME& time, int camera, int kind) {
    const bool shown = timeline_->MoveToTime(time, camera, kind);
    DrainFrames();
    return shown;
  });
  // Level changes go through RunThumbnailStep, which stops playing and holds back the info fields
  // while the pictures are gathered.
  display_.SetThumbnailStepSink([this](bool finer, int view) {
    RunThumbnailStep([this, finer, view] { thumbnails_->StepLevel(finer, view); });
  });
  setMouseTracking(true);
  dbSourcePanel_ = std::make_unique<CDbSourcePanel>(*this);
  calendar_ = new CImageCalc(this);
  calendar_->SetDayClicked([this] { SelectDate(calendar_->GetYear(), calendar_->GetMonth(), calendar_->GetDay()); });
  calendar_->SetMonthChanged([this](int year, int month) { MarkRecordedDays(year, month); });
  // This sink paces frames during normal play. The sound walk passes its own sink without pacing,
  // because there the sound sets the tempo.
  engine_->SetFrameSink([this](const DecodedFrame& frame) { return OnFrame(frame, true); });
  engine_->SetNotice([this](int text) {
    QMetaObject::invokeMethod(this, [text] { ShowMessage(text); }, Qt::QueuedConnection);
  });
}

// Gives the timeline access to the window's state through callbacks, so that it reads current
// values at each call instead of keeping copies.
CTimeline::Owner CReplayDlg::TimelineOwner() {
  CTimeline::Owner owner;
  owner.viewMode = [this] { return viewMode_; };
  // The range test comes first and guards the table access; a camera number outside 0 to 31 counts
  // as not permitted.
  owner.permitted = [this](int camera) { return camera >= 0 && camera < 32 && permission_[camera] == 1; };
  owner.playing = [this] { return control_->state() != kStopped; };
  owner.stopPlay = [this] { StopPlayback(); };
  owner.channels = [this] { return channels_; };
  owner.date = [this] { return std::array<int, 3>{year_, month_, day_}; };
  owner.hour = [this] { return timelineHour_; };
  owner.currentCamera = [this] { return currentCamera_; };
  owner.setHourAndCamera = [this](int hour, int camera) {
    timelineHour_ = hour;
    currentCamera_ = camera;
  };
  owner.frameShownCleared = [this] { frameShown_ = false; };
  owner.checkFrameShown = [this] { return CheckFrameShown(); };
  owner.splitPanelActive = [this] { return splitPanel_->active(); };
  owner.soundModeChanged = [this](int mode) { SetSoundMode(mode); };
  owner.restartThumbnails = [this](int camera) {
    RunThumbnailStep([this, camera] { thumbnails_->Start(year_, month_, day_, camera); });
  };
  return owner;
}

CReplayDlg::~CReplayDlg() {
  // The play thread uses the engine and this window's members, so it has to be finished before the
  // database closes and the members go.
  control_->StopAndJoin();
  engine_->CloseDatabase();
}

// Returns false when the login at start is abandoned or the user lacks the search right. A missing
// skin or a database that does not open still gives true.
bool CReplayDlg::StartUp() {
  const ConfigFile config;
  // The skin first: the administrator message is one of its texts.
  skinLoaded_ = facekit::LoadSkin(options_.programFolder / "skin" / "searchSkin.ini") >= 1;
  if (!IsWindowsAdministrator(config.String("System", "AdminGroup"))) {
    win::MessageBox(facekit::GetMessageText(kMessageNotAdministrator), kWindowTitle, win::MB_OK);
    // The window carries on for about a second; OnTimer then stops playing and closes the
    // database.
    SetTimer(kAdministratorTimer, 1000);
  }
  // Without a skin the panels are not set up, no recordings are opened and nobody is asked to log
  // in.
  if (!skinLoaded_) {
    win::MessageBox("Błąd zasobów  ", kWindowTitle, win::MB_OK);
    return true;  // the window stays, without its content
  }
  facekit::ItemCount();
  facekit::IsSkinReady();
  for (CSkinPanel* panel : std::initializer_list<CSkinPanel*>{dbSourcePanel_.get(), toolsPanel_.get(), splitPanel_.get(),
                                                              playPanel_.get(), imagePanel_.get(), timeline_.get()}) {
    panel->Init(this, 0);
  }
  timeline_->LayoutCells();
  splitPanel_->SetActive(true);

  timeMode_ = config.Byte("System", "TIME_MODE", 0);
  channels_ = dvr::config::ReadChannelCount(config);
  rightButton_ = config.Byte("Search", "RightButtonDefine", 0);
  // The start mode is read as bits: 1 allows the jump of the command line, 2 logs in by the user
  // name given there. Mode 3 does both, and mode 0 asks for a login.
  startMode_ = dvr::records::StartMode(options_.command, options_.handOver);
  if (startMode_ >= 1 && channels_ == 32) win::SetProcessAffinity(0, 2);
  setFixedSize(1024, 768);
  move(0, 0);

  QRect area;
  facekit::GetItemRect(kItemDisplay, area);
  display_.CreateViews(this, channels_ == 32 ? 32 : 24);
  display_.SetCameraListSink([this](const std::vector<int>& cameras) { engine_->SetCameraList(cameras); });
  display_.SetSelectionSink([this](int) {
    std::string text;
    int camera = -1;
    // The text window is created on demand, so a selection made before that is dropped here;
    // ShowTextWindow fetches the text itself when it creates the window.
    if (textWindow_ && display_.GetSelectedText(text, camera)) textWindow_->SetText(text, camera);
  });
  display_.SetDisplayRect(area);
  display_.ShowCameras(1, {display_.cameraOrder().begin(), display_.cameraOrder().end()});
  display_.SetSingleSize(config.Int("System", "SEARCH_INIT_SIZE", 2));
  const int textMode = config.Int("System", "SEARCH_SCR_TEXT_MODE", 0);
  if (textMode != 0) {
    display_.SetTextMode(textMode);
    // Camera sections in the configuration count from 1, while the display counts from 0.
    for (int camera = 1; camera <= 32; ++camera) {
      display_.SetCameraName(camera - 1, config.String("Camera" + std::to_string(camera), "CAMERA_NAME"));
    }
  }

  PlaceCalendar();
  timeline_->SetGroup(0);

  // This program opens the local recordings at start.
  if (!engine_->OpenDatabase(options_.databasePath)) {
    std::fprintf(stderr, "Replay: the recordings could not be opened\n");
  }
  recorderPresent_ = IsRecorderPresent(options_.programFolder);

  if (startMode_ == 0) {
    if (!LoginAtStart()) return false;
    // Where no recorder is present there are no user rights to apply, and every camera is opened.
    permission_ = recorderPresent_ ? rights_.permission : AllCameras();
    HandPermissionsToEngine();
  } else if ((startMode_ & 2) != 0) {
    // The dereference relies on StartMode setting this bit only when the command names a user.
    LoginByName(*options_.command.user);
    if (recorderPresent_ && !rights_.Has(dvr::config::POS_SEARCH)) {
      ShowMessage(kTextNoRight);
      return false;
    }
    permission_ = recorderPresent_ ? rights_.permission : AllCameras();
    HandPermissionsToEngine();
  } else {
    MakeTopmost(true);
    // Handed over without a user: no camera until someone logs in.
    permission_ = recorderPresent_ ? PermissionTable{} : AllCameras();
    HandPermissionsToEngine();
  }
  statusText_ = SkinText(kTextPlayMode);
  captionText_ = SkinText(kTextCaption);
  // Comes after the permissions are handed over, so that the engine searches with the right camera
  // table.
  if ((startMode_ & 1) != 0 && options_.command.jump) ExecuteJump(*options_.command.jump);
  if (!options_.grabFile.empty()) Grab(options_.grabFile);
  return true;
}

// A cancelled login returns false without a message; a login without the search right shows one
// first.
bool CReplayDlg::LoginAtStart() {
  const std::optional<std::string> record = RunReplayLogin(this);
  if (!record) return false;
  rights_ = ApplyRights(*record, channels_);
  if (rights_.Has(dvr::config::POS_SEARCH)) return true;
  ShowMessage(kTextNoRight);
  return false;
}

void CReplayDlg::LoginByName(const std::string& name) {
  // An unknown name is treated as an empty record instead of stopping the login; the caller then
  // checks the resulting rights.
  rights_ = ApplyRights(FindUserRecord(name).value_or(std::string()), channels_);
}

void CReplayDlg::HandPermissionsToEngine() { engine_->SetCameraPermissions(permission_); }

void CReplayDlg::MakeTopmost(bool on) {
  if (topmost_ == on) return;
  topmost_ = on;
  // Changing a window flag hides a visible window in Qt, so it has to be shown again. A window
  // that was hidden before stays hidden.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) {
    show();
    raise();
  }
}

// Answers 1 for a jump text that parses and 0 for one that does not. The jump itself can open
// message boxes, which would keep the sender waiting if it ran before the answer.
win::LRESULT CReplayDlg::OnMessage(const win::Message& message) {
  if (message.message == win::WM_COPYDATA) {
    // The sender waits for the answer only: a jump taken is carried out
    // after it, on its own copy of the text.
    std::string text(reinterpret_cast<const char*>(message.data.data()), message.data.size());
    if (!IsJumpTaken(text)) return 0;
    QMetaObject::invokeMethod(this, [this, text = std::move(text)] { ExecuteJump(text); }, Qt::QueuedConnection);
    return 1;
  }
  return shell::CShellDialog::OnMessage(message);
}

bool CReplayDlg::IsJumpTaken(std::string_view text) {
  // The length is checked before parsing, so a text with extra bytes is refused even if its
  // beginning looks right.
  if (text.size() != dvr::records::kJumpTextLength) {
    std::fprintf(stderr, "Replay: a jump text of %zu bytes refused (16 expected)\n", text.size());
    return false;
  }
  if (!dvr::records::ParsePlaybackJump(text)) {
    std::fprintf(stderr, "Replay: jump text '%.*s' refused\n", static_cast<int>(text.size()), text.data());
    return false;
  }
  return true;
}

// Unlike the message path, this runs the jump at once and hands its result back to the caller.
JumpResult CReplayDlg::ReceiveJump(std::string_view text) {
  return IsJumpTaken(text) ? ExecuteJump(text) : JumpResult::kRefused;
}

JumpResult CReplayDlg::ExecuteJump(std::string_view text) {
  // Parsed again here because the start command and the queued message both call this directly
  // with text.
  const std::optional<dvr::records::JumpTime> jump = dvr::records::ParsePlaybackJump(text);
  if (!jump) {
    std::fprintf(stderr, "Replay: jump text '%.*s' refused\n", static_cast<int>(text.size()), text.data());
    return JumpResult::kRefused;
  }
  StopPlayback();
  const win::SYSTEMTIME time = TimeOf(*jump);
  JumpResult result = JumpResult::kShown;
  // Asking the engine first separates a time without any recording from a search that fails, each
  // with its own message and result.
  if (!engine_->HasRecordingAt(time, jump->camera)) {
    ShowMessage(kTextNoRecording);
    result = JumpResult::kNoRecording;
  } else if (!ShowTimeOnCamera(time, jump->camera)) {
    result = JumpResult::kNotFound;
  } else {
    const win::SYSTEMTIME& t = shownHeader_.time;
    std::fprintf(stderr, "Replay: camera %d at %04d-%02d-%02d %02d:%02d:%02d shows its frame of %02d:%02d:%02d\n",
                 jump->camera, jump->year, jump->month, jump->day, jump->hour, jump->minute, jump->second,
                 t.wHour, t.wMinute, t.wSecond);
  }
  // Runs for a failed jump too, so the window comes to the front and the requested picture is
  // saved in either case.
  AfterJump();
  return result;
}

void CReplayDlg::AfterJump() {
  MakeTopmost(true);
  if (!options_.grabFile.empty()) Grab(options_.grabFile);
}

bool CReplayDlg::ShowTimeOnCamera(const win::SYSTEMTIME& time, int camera) {
  StopPlayback();
  SetViewMode(0, camera);
  tagSAVEPARAM header{};
  const bool found = engine_->SeekToTime(time, camera, &header);
  // The seek may have delivered frames; they are taken off the queue before the result is judged,
  // so none turns up later.
  DrainFrames();
  if (!found || header.marker != kMarker) {
    ShowMessage(kTextNoFrameFound);
    return false;
  }
  ShowFoundFrame(header, camera);
  return true;
}

// The order matters: SelectDate clears the timeline's selection and frameShown_, so the position
// is set after it and the flag at the end.
void CReplayDlg::ShowFoundFrame(const tagSAVEPARAM& header, int camera) {
  shownHeader_ = header;
  currentCamera_ = camera;
  SelectDate(header.time.wYear, header.time.wMonth, header.time.wDay);
  MarkRecordedDays(header.time.wYear, header.time.wMonth);
  // The timeline shows cameras in groups of four: camera 13 lies in group 3, which holds 12 to 15.
  timeline_->SetGroup(camera / 4);
  timeline_->SetPosition(header.time.wHour, header.time.wMinute, camera);
  display_.ShowSingle(camera);
  splitPanel_->SetLayoutButton(1);
  frameShown_ = true;
  update();
}

// The bookmark is made from the frame of the selected view, not from the last frame received, and
// is written only after the user agrees.
void CReplayDlg::AddBookmark() {
  if (!engine_->IsOpen()) return;
  const ShownFrame* frame = display_.GetSelectedFrame();
  if (frame == nullptr || frame->header.marker != kMarker) {
    ShowMessage(kTextNoFrameToMark);
    return;
  }
  const win::SYSTEMTIME& t = frame->header.time;
  char detail[96];
  // Cameras count from 0 inside the program and from 1 in texts for the user, so camera 4 is shown
  // as 5.
  std::snprintf(detail, sizeof detail, "cam =%d,time=%d-%d-%d %d:%d:%d %d", frame->header.camera + 1, t.wYear,
                t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  const std::string question = SkinText(kTextAddBookmark) + " (" + detail + ")";
  if (win::MessageBox(question, kWindowTitle, win::MB_YESNO) != win::IDYES) return;
  switch (replay::AddBookmark(*engine_, frame->header, frame->position)) {
    case AddResult::kNoFrame: ShowMessage(kTextNoFrameToMark); break;
    case AddResult::kDuplicate: ShowMessage(kTextBookmarkExists); break;
    case AddResult::kFailed:
      std::fprintf(stderr, "Replay: the bookmark of camera %d could not be written\n", frame->header.camera);
      break;
    case AddResult::kAdded:
    case AddResult::kNotOpen: break;
  }
}

void CReplayDlg::SelectDate(int year, int month, int day) {
  // Stops a nested call while a date change is still under way.
  if (dateGuard_) return;
  dateGuard_ = true;
  frameShown_ = false;
  year_ = year, month_ = month, day_ = day;
  dateText_ = QLocale().toString(QDate(year, month, day), QLocale::ShortFormat).toStdString();
  calendar_->SetDateText(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
  LoadDayTable();
  timeline_->ClearSelection();
  timeline_->ClearMinuteMarks();
  // Forgetting the last frame times keeps a pause from being worked out between frames of two
  // different days.
  if (viewMode_ == 0) previousFrameTime_ = currentFrameTime_ = {};
  dateGuard_ = false;
  update();
}

void CReplayDlg::LoadDayTable() {
  // With -1 the next frame shown differs from the stored hour, so ShowFrameNow takes its hour over
  // and clears the selection.
  timelineHour_ = timelineMinute_ = -1;
  std::array<uint8_t, 768> table{};
  if (engine_->LoadDateInformation(year_, month_, day_) != 0) {
    for (int camera = 0; camera < 32; ++camera) {
      for (int hour = 0; hour < 24; ++hour) {
        // The table holds 24 hours for each of 32 cameras, 768 cells: camera 2 at hour 5 is cell
        // 53. If the day's information does not load, the timeline gets a table of zeros.
        table[camera * 24 + hour] = static_cast<uint8_t>(engine_->GetHourCell(hour, camera));
      }
    }
  }
  timeline_->SetDayTable(table);
}

bool CReplayDlg::MarkRecordedDays(int year, int month) {
  std::array<uint8_t, 31> days{};
  // On failure the calendar's marks stay as they are.
  if (!engine_->LoadMonthInformation(year, month, days)) return false;
  for (int i = 0; i < 31; ++i) calendar_->MarkDay(i, days[i] != 0);
  return true;
}

void CReplayDlg::PlaceCalendar() {
  QRect area;
  facekit::GetItemRect(kItemCalendar, area);
  const std::filesystem::path picture = win::WindowsDirectory() / "calendar.bmp";
  std::error_code error;
  // The error code form of exists does not throw; a missing or unreadable picture leaves the
  // calendar plain.
  if (std::filesystem::exists(picture, error) && calendar_->SetPicture(picture)) calendar_->UsePicture(true);
  calendar_->setGeometry(area);
  calendar_->show();
}

// Replaces the open database with the one in the folder and goes to its first recorded day. The
// stored path changes only on success.
bool CReplayDlg::OpenBackupFolder(const std::filesystem::path& folder) {
  StopPlayback();
  // Another database open would make the engine answer at once and go on
  // reading it: close it first, whoever opened it.
  engine_->CloseDatabase();
  if (!engine_->OpenDatabase(folder)) {
    std::fprintf(stderr, "Replay: the backup folder %s could not be opened\n", folder.c_str());
    return false;
  }
  options_.databasePath = folder;
  startMode_ = 0;
  ShowCalendar(true);
  win::SYSTEMTIME first{};
  if (engine_->GetFirstDay(-1, first)) {
    SelectDate(first.wYear, first.wMonth, first.wDay);
    MarkRecordedDays(first.wYear, first.wMonth);
  }
  return true;
}

void CReplayDlg::ShowCalendar(bool show) { calendar_->setVisible(show); }

// Asks whether the calendar was hidden explicitly, so the answer is also right while the main
// window itself is not on screen.
bool CReplayDlg::IsCalendarShown() const { return !calendar_->isHidden(); }

void CReplayDlg::ReturnToSelectedMinute() {
  timeline_->SelectMinute(timeline_->selectedMinute());
  timeline_->RedrawHours();
  timeline_->RedrawMinutes();
  timeline_->SyncSelection();
}

// Switches the display and the engine together, then sets the layout of the mode: 0 one view, 1 a
// split of sixteen, 2 thumbnails. The argument is used in mode 2, as the camera to begin with.
void CReplayDlg::SetViewMode(int mode, int argument) {
  // Selections are dropped on a real change of mode; setting the same mode again keeps them.
  if (mode != viewMode_) {
    for (int i = 0; i < display_.viewCount(); ++i) display_.view(i)->SetSelected(false);
  }
  viewMode_ = mode;
  display_.SetViewMode(mode);
  engine_->SetViewMode(mode);
  splitPanel_->SetEnabled(true);
  if (mode == 0) {
    display_.ShowSplit(1);
    splitPanel_->SetLayoutButton(1);
    statusText_ = SkinText(kTextPlayMode);
  } else if (mode == 1) {
    display_.ResetShownList();
    display_.ShowSplit(16);
    display_.SetTarget(-1);
    splitPanel_->SetLayoutButton(0);
    statusText_ = SkinText(kTextOverviewMode);
  } else if (mode == 2) {
    // An argument outside 0 to 31 falls back to camera 0.
    RunThumbnailStep([this, argument] { thumbnails_->Start(year_, month_, day_, argument >= 0 && argument < 32 ? argument : 0); });
    statusText_ = SkinText(kTextThumbnailMode);
  }
  if (mode != 2) display_.SetThumbnailLevel(-1);
  timeline_->RedrawHours();
  update();
}

// While busy_ is set, UpdateFrameInfo returns at once, so the frames passing through during a step
// change neither the info fields nor the calendar. The caption is read afterwards because the step
// may alter it.
void CReplayDlg::RunThumbnailStep(const std::function<void()>& step) {
  StopPlayback();
  busy_ = true;
  step();
  busy_ = false;
  modeCaption_ = thumbnails_->caption();
  update();
}

bool CReplayDlg::CheckFrameShown() {
  if (frameShown_) return true;
  ShowMessage(kTextNoFrameYet);
  return false;
}

// Joining comes first, so the play thread can add no more frames, and draining then shows those
// still waiting. Queued calls of DrainFrames that arrive later find nothing left. To be called on
// the window's thread.
void CReplayDlg::StopPlayback() {
  control_->StopAndJoin();
  DrainFrames();
}

void CReplayDlg::SetSoundMode(int mode) {
  StopPlayback();
  playPanel_->SetSoundMode(mode);
  // The play panel and the timeline each keep the mode, so both must be told.
  timeline_->SetSoundMode(mode);
  engine_->ChangeMoveFirstPosition(mode == 2 ? 2 : 0, currentCamera_);
  // The engine has just been given a new position; this step and the drain after it bring a frame
  // from there into the view.
  engine_->StepBackward(0);
  DrainFrames();
  update();
}

void CReplayDlg::ShowStatusText(const std::string& text) {
  statusText_ = text;
  update();
}

bool CReplayDlg::ShowTextWindow(bool show) {
  // The window is made at the first call and filled with the selected view's text; later frames
  // and selections keep it up to date, even while hidden.
  if (!textWindow_) {
    textWindow_ = std::make_unique<CTextDataWindow>(this);
    std::string text;
    int camera = -1;
    if (display_.GetSelectedText(text, camera)) textWindow_->SetText(text, camera);
  }
  textWindow_->setVisible(show);
  return true;
}

bool CReplayDlg::CheckExportRight(bool ask) {
  if (!recorderPresent_) return true;
  // With ask false this only reports the right. With ask true a user without it gets the chance to
  // log in as someone else, whose rights then replace the present ones.
  if (rights_.Has(dvr::config::POS_EXPORT) || !ask) return rights_.Has(dvr::config::POS_EXPORT);
  const std::optional<std::string> record = RunReplayLogin(this);
  if (!record) return false;
  rights_ = ApplyRights(*record, channels_);
  if (rights_.Has(dvr::config::POS_EXPORT)) return true;
  ShowMessage(kTextNoRight);
  return false;
}

std::string CReplayDlg::ToolTipAt(QPoint point) const {
  for (int item : kToolTipItems) {
    // The tooltip of an item is the skin text 1000 above its number: play, item 25, uses text
    // 1025. The first item hit wins.
    if (facekit::HitTest(item, point)) return SkinText(1000 + item);
  }
  return {};
}

bool CReplayDlg::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && skinLoaded_) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string tip = ToolTipAt(help->pos());
    if (tip.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
    }
    return true;
  }
  return shell::CShellDialog::event(event);
}

void CReplayDlg::StartPlay(PlayState state) {
  StopPlayback();
  engine_->ClearCameraPositions();
  // Sound exists only for forward play in sound mode 2; all other cases use the play control's
  // ordinary walk.
  if (playPanel_->soundMode() == 2 && state == kPlayForward) {
    control_->StartWalk([this](const std::atomic<bool>& stop) { SoundWalk(stop); });
  } else {
    control_->Start(state);
  }
  update();
}

void CReplayDlg::SingleStep(bool forward) {
  StopPlayback();
  // The play thread is already joined here, so the display can be set directly rather than through
  // the queued direction hook.
  if (viewMode_ == 1) display_.SetDirection(!forward);
  if (forward) {
    engine_->StepForward(0);
  } else {
    engine_->StepBackward(0);
  }
  DrainFrames();
}

// The sound thread's walk: pictures shown between the sound frames, each
// sound frame played and paced by the length of what it gave.
void CReplayDlg::SoundWalk(const std::atomic<bool>& stop) {
  // The player lives as long as this walk and is created on the thread that uses it.
  CSoundPlayer player(*soundSink_, soundConverter_.get(), playPanel_->settings().gaps);
  auto previous = std::chrono::steady_clock::time_point();
  const FrameSink pictures = [this](const DecodedFrame& frame) { return OnFrame(frame, false); };
  int soundFrames = 0;
  while (!stop) {
    const SoundWalkStep step = engine_->SoundWalkNext(pictures);
    if (step.moveResult != 0) break;  // 1, 2: the end; any other answer ends the walk too
    // Picture frames have already gone out through the sink, so just the sound frames are played
    // and timed.
    if (step.header.audio != 1) continue;
    const std::optional<size_t> produced = player.Play(step.header, step.sound);
    if (!produced) break;  // no wave output
    // The initial zero time means that no sound frame has been played yet, so the first one does
    // not wait.
    if (previous != std::chrono::steady_clock::time_point()) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - previous).count();
      // The time already spent on reading and decoding is taken off the gap: a gap of 40 ms after
      // 15 ms of work leaves 25 ms to sleep.
      control_->SleepUnlessStopped(player.GapAfter(*produced) - static_cast<int>(elapsed));
    }
    // Taken after the sleep, so the next measurement covers just the work since then.
    previous = std::chrono::steady_clock::now();
    // Every fourth sound frame switches the display of sound activity: on at 4, off at 8, on at
    // 12.
    if (++soundFrames % 4 == 0) {
      QMetaObject::invokeMethod(this, [this, soundFrames] {
        timeline_->ShowSoundActivity((soundFrames / 4) % 2 == 1);
        update();
      }, Qt::QueuedConnection);
    }
  }
}

// Copies a decoded frame and shows it at once on the window's thread, or queues it from another
// thread. False tells the engine's walk that a stop was requested.
bool CReplayDlg::OnFrame(const DecodedFrame& frame, bool paced) {
  ShownFrame shown;
  shown.header = frame.header;
  if (frame.picture != nullptr && frame.width > 0 && frame.height > 0) {
    // This image only refers to the engine's buffer. The mirrored or copied picture gets its own
    // pixels, which it needs because a queued frame is shown after this call has returned.
    const QImage bgr(frame.picture, frame.width, frame.height, frame.width * 3, QImage::Format_BGR888);
    shown.picture = frame.bottomUp ? bgr.mirrored(false, true) : bgr.copy();
  }
  shown.textHeader = frame.textHeader;
  if (frame.text != nullptr) {
    // The length in the header is cut to 5120 bytes, so a larger value copies no more than that.
    shown.text.assign(frame.text, std::min<size_t>(frame.textHeader.textLength, kMaxText));
  }
  shown.position = frame.position;
  if (QThread::currentThread() == thread()) {
    ShowFrameNow(std::move(shown));
    return true;
  }
  {
    std::lock_guard lock(handOffMutex_);
    handOff_.push_back(std::move(shown));
  }
  QMetaObject::invokeMethod(this, [this] { DrainFrames(); }, Qt::QueuedConnection);
  // Holds the play thread back while more than four frames wait, its own included, so the queue
  // cannot grow without limit when drawing is slow. The wait must end on a stop: the window's
  // thread may be joining this one and would not empty the queue meanwhile.
  for (;;) {
    {
      std::lock_guard lock(handOffMutex_);
      if (handOff_.size() <= kMaxWaitingFrames) break;
    }
    if (!control_->SleepUnlessStopped(2)) return false;
  }
  const PlayState state = control_->state();
  // Stepping and fast play skip this pause. It is worked out from the recorded times of this frame
  // and the one before it.
  if (paced && (state == kPlayForward || state == kPlayBackward)) {
    currentFrameTime_ = frame.header.time;
    control_->SleepUnlessStopped(PacingDelayMs(previousFrameTime_, currentFrameTime_));
    previousFrameTime_ = currentFrameTime_;
  }
  return !control_->stopRequested();
}

void CReplayDlg::DrainFrames() {
  std::deque<ShownFrame> frames;
  {
    std::lock_guard lock(handOffMutex_);
    // Taking the whole queue in one swap keeps the lock short, so the play thread can hand over
    // frames while these are drawn.
    frames.swap(handOff_);
  }
  for (ShownFrame& frame : frames) ShowFrameNow(std::move(frame));
}

void CReplayDlg::ShowFrameNow(ShownFrame frame) {
  // The header and the text are copied before the frame is moved into the display, since both are
  // needed afterwards.
  const tagSAVEPARAM header = frame.header;
  // A selection belongs to the hour it was made in, so it goes when playing crosses into another
  // hour.
  if (header.time.wHour != timelineHour_) {
    timelineHour_ = header.time.wHour;
    timeline_->ClearSelection();
  }
  timelineMinute_ = header.time.wMinute;
  const std::string text = frame.text;
  display_.ShowFrame(std::move(frame));
  UpdateFrameInfo(header);
  if (textWindow_) textWindow_->SetText(text, header.camera);
  frameShown_ = true;
}

void CReplayDlg::UpdateFrameInfo(const tagSAVEPARAM& header) {
  if (busy_) return;
  // The calendar gives way as soon as a frame is shown outside a thumbnail step.
  ShowCalendar(false);
  if (timeMode_ == 0) timeText_ = TimeFieldText(header.time.wHour, header.time.wMinute, header.time.wSecond);
  byteText_ = ByteFieldText(static_cast<int>(header.dataLength));
  cameraText_ = SkinText(kTextCameraPrefix) + " " + std::to_string(header.camera + 1);
  // An event kind or codec without a text leaves the field showing its former value.
  if (const std::optional<int> kind = EventKindText(header.mode)) eventText_ = SkinText(*kind);
  if (const std::optional<std::string> codec = CodecFieldText(header.codec)) codecText_ = *codec;
  // The engine is asked for the size only when the size code changes. The code is remembered even
  // if the lookup fails, so a code without a size is not looked up again for each frame.
  if (header.sizeCode != lastSizeCode_) {
    int width = 0, height = 0;
    if (engine_->ImageSize(header.sizeCode, header.codec, width, height)) {
      sizeText_ = SizeFieldText(width, height, header.sizeCode, header.codec);
    }
    lastSizeCode_ = header.sizeCode;
  }
  update();
}

void CReplayDlg::OnTimer(win::UINT id) {
  if (id != kAdministratorTimer) return;
  // Makes the repeating timer fire once. The play thread is then joined before the database it
  // reads is closed.
  KillTimer(kAdministratorTimer);
  control_->StopAndJoin();
  engine_->CloseDatabase();
  textWindow_.reset();
}

bool CReplayDlg::Grab(const std::filesystem::path& file) {
  return shell::SaveWindowPicture(*this, file);
}

void CReplayDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!skinLoaded_) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  facekit::DrawItem(kItemBackground, painter, facekit::Look::Normal);
  timeline_->OnPaint(painter);
  splitPanel_->OnPaint(painter);
  // The image panel takes the play panel's place; the press and release handlers choose between
  // the two by the same flag.
  if (imageProcessing_) {
    imagePanel_->OnPaint(painter);
  } else {
    playPanel_->OnPaint(painter);
  }
  const std::pair<int, const std::string*> texts[] = {
      {kItemTime, &timeText_},     {kItemCamera, &cameraText_}, {kItemEvent, &eventText_},
      {kItemBytes, &byteText_},    {kItemCodec, &codecText_},   {kItemCaption, &captionText_},
      {kItemStatus, &statusText_}, {kItemDate, &dateText_},     {kItemSize, &sizeText_}};
  for (const auto& [item, text] : texts) facekit::DrawItemText(item, painter, *text);
  // The caption describes the thumbnails and is left out in the other view modes.
  if (viewMode_ == 2) facekit::DrawItemText(kItemModeCaption, painter, modeCaption_);
  dbSourcePanel_->OnPaint(painter);
  toolsPanel_->OnPaint(painter);
}

void CReplayDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  // A jump puts the window above all others; the first left press afterwards ends that.
  if (topmost_) MakeTopmost(false);
  // Keeps the distance between the mouse and the window's corner, which the move handler subtracts
  // to find the new position.
  if (kDragStrip.contains(point)) dragOffset_ = event->globalPosition().toPoint() - pos();
  if (imageProcessing_) {
    imagePanel_->OnButtonDown(point);
  } else {
    playPanel_->OnButtonDown(point);
  }
  // Each panel gets the press and tests the point itself; none of them ends the round for the
  // others.
  dbSourcePanel_->OnButtonDown(point);
  timeline_->OnButtonDown(point);
  toolsPanel_->OnButtonDown(point);
  splitPanel_->OnButtonDown(point);
}

void CReplayDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Dropped before the panels act, so the window no longer follows the mouse whatever a button
  // then opens.
  dragOffset_.reset();
  const QPoint point = event->position().toPoint();
  if (imageProcessing_) {
    imagePanel_->OnButtonUp(point);
  } else {
    playPanel_->OnButtonUp(point);
  }
  dbSourcePanel_->OnButtonUp(point);
  timeline_->OnButtonUp(point);
  toolsPanel_->OnButtonUp(point);
  splitPanel_->OnButtonUp(point);
}

void CReplayDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_) move(event->globalPosition().toPoint() - *dragOffset_);
  if (!skinLoaded_) return;
  const QPoint point = event->position().toPoint();
  // Cleared for each move so that the panels can claim the cursor. If none does, it returns to
  // normal, except during region selection, whose cursor must last while the mouse crosses the
  // window.
  cursorSet_ = false;
  toolsPanel_->OnMouseMove(point);
  splitPanel_->OnMouseMove(point);
  if (imageProcessing_) imagePanel_->OnMouseMove(point);
  if (!cursorSet_ && !(imageProcessing_ && imagePanel_->zoomSelection())) SetCursorResource(0);
}

void CReplayDlg::SetCursorResource(int resource) {
  // Set even when the cursor stays the same; otherwise resting on one button would look unclaimed
  // and the move handler would reset it.
  cursorSet_ = true;
  if (resource == cursorResource_) return;
  cursorResource_ = resource;
  // Zero removes the window's own cursor instead of choosing one.
  if (resource == 0) {
    unsetCursor();
  } else {
    setCursor(ReplayCursor(resource));
  }
}

void CReplayDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  timeline_->OnDoubleClick(point);
  splitPanel_->OnDoubleClick(point);
}

void CReplayDlg::keyPressEvent(QKeyEvent* event) {
  // Escape never closes the window.
  if (event->key() == Qt::Key_Escape) return;
  shell::CShellDialog::keyPressEvent(event);
}

}  // namespace replay
