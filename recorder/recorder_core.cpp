// The core's members, its start-up order and the numbered causes.
#include "recorder/recorder_core.h"

#include <QMetaObject>

#include "common/local_ip.h"
#include "platform/portlink/portlink.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "recorder/board_settings.h"
#include "recorder/channel/position_file.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"
#include "recorder/start_cause.h"

using dvr::eventlog::CEventLog;
using events::CEventDispatcher;
using events::tagEVENT_TARGETS;

namespace recorder {

namespace {

// The text link's records (message 0x80B) are not taken yet.
constexpr uint32_t WM_TEXT_LINK = 0x80B;

void ShowBoardMessage(std::string_view text) {
  win::MessageBox(text, "DVR", win::MB_OK | win::MB_ICONSTOP);
}

}  // namespace

CRecorderCore::CRecorderCore(std::filesystem::path libraryFolder)
    : libraryFolder_(std::move(libraryFolder)),
      board_(ShowBoardMessage, libraryFolder_),
      timers_(this, [this](win::UINT id) { OnTimer(static_cast<int>(id)); }) {
  setObjectName("RecorderCore");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  dispatcher_ = std::make_unique<CEventDispatcher>(
      &config_, tagEVENT_TARGETS{.views = this, .relays = this, .notices = &notices_});
  // The database's notices come on its own threads; the owner takes them on
  // the user-interface thread.
  database_.SetNotifier([this](void*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    PostToOwner(message, wParam, lParam);
  });
}

CRecorderCore::~CRecorderCore() {
  // No capture thread may reach a channel once the members go.
  board_.Close();
  {
    std::lock_guard guard(commandLock_);
    commands_.clear();
  }
}

QRect CRecorderCore::DefaultScreenRect(int size) {
  switch (size) {
    case 1:  // large: above the reduced panel
      return QRect(0, 20, 1024, 688);
    case 2:  // full
      return QRect(0, 0, 1024, 768);
    default:  // small: left of the full panel
      return QRect(0, 20, 800, 688);
  }
}

CCameraChannel* CRecorderCore::channelAt(int index) const {
  return index >= 0 && index < kMaxViews ? views_[index].get() : nullptr;
}

channel::CChannelView* CRecorderCore::view(int index) const {
  CCameraChannel* c = channelAt(index);
  return c != nullptr ? &c->view() : nullptr;
}

bool CRecorderCore::OpenEventLog() {
  if (system_->logMode == CEventLog::kFileMode)
    return eventLog_.OpenFile(system_->logFile, system_->logSize);
  return eventLog_.OpenDatabase(system_->logServer, system_->logName, system_->logUser,
                                system_->logPassword);
}

int CRecorderCore::CheckDatabase() { return database_.CheckDataBase(); }

int CRecorderCore::OpenDatabase() {
  databaseOpen_ = database_.OpenSaveDataBase() != 0;
  return databaseOpen_ ? 1 : 0;
}

bool CRecorderCore::InitRenderer() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  const int displayMode = s.overlayBoard != 0 ? 2 : s.imageFormat;
  return renderer_.Init(this, displayMode, s.videoStandard, channels_ == 32) == 1;
}

int CRecorderCore::OpenBoard() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  return board_.Open(s.boardType, s.imageFormat, s.videoStandard, s.overlayBoard, s.speakOut,
                     channels_, BoardSettingsOf(config_.GetCameraRecords(), channels_), this,
                     &CRecorderCore::PreviewCallback, &CRecorderCore::EncodeCallback);
}

int CRecorderCore::Init(CoreOwner* owner, bool restart) {
  // 1. The owner, and the core window inside it.
  owner_ = owner;
  if (!restart && owner_ != nullptr && owner_->OwnerWindow() != nullptr) {
    setParent(owner_->OwnerWindow());
    hide();
  }
  // 2. Configuration.
  config_.SetFilePath(dvr::config::kConfigFileName);
  config_.Load();
  system_ = config_.GetSystemRecord();
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  channels_ = s.channelCount;
  viewCount_ = channels_ == 8 ? 9 : channels_ == 32 ? 33 : channels_;
  // 3. Layout.
  InitLayout();
  // 4. The recorder of 32 channels keeps to the first processor.
  const dvr::config::ConfigFile file(config_.FilePath());
  diskWarningPopup_ = file.Int("System", "DiskWarningPopup", 0) != 0;
  if (channels_ == 32 && file.Int("System", "USE_AFFINITY", 1) != 0) win::SetProcessAffinity(0, 1);
  // 5. Event log.
  if (!OpenEventLog()) return kCauseEventLog;
  // 6. Recorded-video database.
  if (CheckDatabase() > 0) return kCauseDatabaseCheck;
  if (OpenDatabase() == 0) return kCauseDatabaseOpen;
  database_.SetParentHwnd(this, WM_DB_VOLUME);
  database_.SetMessageDayCount(this, WM_DB_DAYCOUNT);
  // 7. Renderer.
  if (!InitRenderer()) return kCauseRenderer;
  // 8. Network cameras: no binding here, so every camera is a board camera.
  config_.ClearCameraTypes();
  // 9. Capture board.
  if (OpenBoard() == 0) return kCauseBoardOpen;
  board_.SetEncodingOption(s.keyOnly, s.keyInterval);
  relays_ = std::make_unique<CRelayPulse>(
      s.relayCount, [this](const int* states, int count) { board_.SetRelays(states, count); });
  // 13. Channel views.
  CreateViews();
  // 15. Watchdog.
  board_.SetupWatchdog(s.watchdogUse, s.watchdogTime, s.watchdogBell);
  // 16. First screen.
  if (!restart) ChooseFirstScreen();
  // 17. No view takes pictures before Start.
  SetActiveViewCount(0);
  show();
  // 18, 20. Sibling programs and the text link.
  StartSiblings();
  // 21. Start record with the time of the newest recording.
  win::SYSTEMTIME last{};
  database_.GetLastTimeOfDB(&last);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " %d-%d-%d %d:%d:%d", last.wYear, last.wMonth, last.wDay,
                last.wHour, last.wMinute, last.wSecond);
  Log(5, 0, 0, GetSkinText(75) + stamp);
  // 22. Speaker-out state.
  tagSPEAKOUT_STATE speakOut{};
  if (board_.hornMode() == boards::CCaptureBoard::kHornPresent) {
    speakOut.count = boards::CCaptureBoard::kHornCount;
    board_.GetHornStates(speakOut.states, boards::CCaptureBoard::kHornCount);
  }
  SHF_WriteSpeakOutState(&speakOut);
  if (!restart) RaiseStartupEvent();
  return kStartOk;
}

void CRecorderCore::InitLayout() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  // The position file lies in the system folder; a system without one gets
  // the default layout of every split.
  const std::filesystem::path folder = win::SystemRoot();
  const std::filesystem::path file =
      folder / channel::CScreenLayout::PositionFileName(s.overlayBoard != 0, s.videoStandard);
  if (!std::filesystem::exists(file)) {
    auto rect = [](const QRect& r) {
      return channel::Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    };
    if (!channel::WriteDefaultPositionFile(file, rect(DefaultScreenRect(0)),
                                           rect(DefaultScreenRect(1)),
                                           rect(DefaultScreenRect(2)))) {
      std::fprintf(stderr, "Recorder: the position file %s could not be written\n",
                   file.c_str());
    }
  }
  layout_.Init(s.overlayBoard, s.videoStandard, channels_, folder);
  for (int size = 0; size < 3; ++size) {
    const channel::Rect r = layout_.ScreenRect(size);
    screenRects_[size] = r.right > r.left && r.bottom > r.top
                             ? QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)
                             : DefaultScreenRect(size);
  }
}

void CRecorderCore::CreateViews() {
  dvr::config::tagCAMERA_CONFIG* cameras = config_.GetCameraRecords();
  const SharedChannelPorts shared{.store = &databasePort_,
                                  .feed = &feedPort_,
                                  .host = this,
                                  .viewHost = this,
                                  .renderer = &renderer_,
                                  .events = this,
                                  .diskWarning = &diskWarning_};
  for (int i = 0; i < viewCount_; ++i) {
    const bool camera = i < channels_ && cameras != nullptr;
    views_[i] = std::make_unique<CCameraChannel>(this, i, system_, camera ? &cameras[i] : nullptr,
                                                 shared);
    views_[i]->view().setVisible(false);
  }
}

void CRecorderCore::DestroyViews() {
  for (auto& view : views_) view.reset();
}

bool CRecorderCore::SetHornOutput(int output, int state, bool notify) {
  if (output < 0 || output >= boards::CCaptureBoard::kHornCount) return false;
  int states[boards::CCaptureBoard::kHornCount] = {};
  board_.GetHornStates(states, boards::CCaptureBoard::kHornCount);
  states[output] = state;
  board_.SetHornStates(states, boards::CCaptureBoard::kHornCount);
  if (notify) NotifyOwner(WM_SPEAK_STATE, static_cast<uintptr_t>(output), state);
  return true;
}

void CRecorderCore::ChooseFirstScreen() {
  screenSize_ = std::clamp(system_->fullScreenMode, 0, 2);
  move(screenRects_[screenSize_].topLeft());
  resize(screenRects_[screenSize_].size());
  int split = system_->initialSplit > 0 ? system_->initialSplit : 16;
  if (viewCount_ < split) split = viewCount_;
  // The split table's nearest split that holds the cameras.
  for (int candidate : {1, 4, 6, 9, 10, 16, 33}) {
    if (candidate >= split) {
      split = candidate;
      break;
    }
  }
  SetSplit(split, layout_.page());
  firstScreenSet_ = true;
}

int CRecorderCore::Log(int kind, uint32_t cameraMask, int32_t subKind, std::string_view text) {
  return eventLog_.Log(kind, cameraMask, subKind, system_->logOption, text.substr(0, 1023));
}

void CRecorderCore::NotifyOwner(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (owner_ != nullptr) owner_->OnCoreNotice(message, wParam, lParam);
}

void CRecorderCore::PostToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  QMetaObject::invokeMethod(
      this, [this, message, wParam, lParam] { NotifyOwner(message, wParam, lParam); },
      Qt::QueuedConnection);
}

void CRecorderCore::StartSiblings() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  if (s.remoteNetUse != 0) {
    FindOrStartProgram("RemoteGate", "RemoteGate_m.exe", 1, 2);
    FindOrStartProgram("Notifier", "Notifier.exe", 1, 2);
  }
  if (s.externalPort != 0) {
    PTL_SetInterfaceValues([](uint32_t, const tagTEXT_LINK_RECORD*, size_t) {}, s.externalPort,
                           WM_TEXT_LINK);
    if (PTL_Listen() == 0) {
      win::MessageBox(SkinTextWith(47, {s.externalPort}, "The text link port %d could not be opened."),
                      "DVR", win::MB_OK | win::MB_ICONEXCLAMATION);
    }
    FindOrStartProgram("Collector", "Collector.exe", 1, 2);
  }
}

void CRecorderCore::CloseSiblings(bool force) {
  if (!force) FindOrStartProgram("SpotRouter", "SpotRouter.exe", 0, 2);
  PTL_End();
  for (const char* title : {"Collector", "Notifier", "WallDisplay", "RemoteGate"}) {
    FindOrStartProgram(title, "", 0, force ? 1 : 2);
  }
}

bool CRecorderCore::FindOrStartProgram(std::string_view title, std::string_view executable,
                                       int start, int kill) {
  if (title == "RemoteGate" && (system_ == nullptr || system_->remoteNetUse == 0)) return false;
  bool found = win::FindWindow(title);
  if (kill != 0 && found) {
    if (kill == 2 && start == 0) {
      win::PostMessage(title, win::WM_CLOSE, 0, 0);
    } else if (auto pid = win::GetWindowProcessId(title)) {
      // By force, after a second in which our programs can stop in order.
      win::EndProcess(*pid, 1000);
    }
    found = win::FindWindow(title);
  }
  if (start == 0 || found) return found;
  // The suite's programs lie beside the recorder under their own names.
  std::string name(executable);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  if (name == "RemoteGate_m") name = "RemoteGate";
  const std::filesystem::path program = win::ProgramFolder() / name;
  if (!std::filesystem::exists(program)) return false;
  win::StartProcess(std::vector<std::string>{program.string()}, win::ProgramFolder());
  heartbeatTick_ = win::GetTickCount();
  win::Sleep(100);
  return win::FindWindow(title);
}

}  // namespace recorder
