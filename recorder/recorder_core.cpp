// The core's members, its start-up order and the numbered causes.
#include "recorder/recorder_core.h"

#include <QMetaObject>
#include <QPainter>

#include "common/local_ip.h"
#include "platform/portlink/portlink.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "recorder/board_settings.h"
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
      screen_(*this, board_, renderer_, channels_,
              [this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
                NotifyOwner(message, wParam, lParam);
              },
              [this] { dispatcher_->SilenceBuzzer(); }),  // the operator has seen the alarm
      router_(channels_, diskWarning_, [this](uint32_t message) { PostToOwner(message, 0, 0); }),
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
  return renderer_.Init(this, displayMode, s.videoStandard, channels_.channelCount() == 32) == 1;
}

int CRecorderCore::OpenBoard() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  return board_.Open(s.boardType, s.imageFormat, s.videoStandard, s.overlayBoard, s.speakOut,
                     channels_.channelCount(),
                     BoardSettingsOf(config_.GetCameraRecords(), channels_.channelCount()),
                     &router_, &CFrameRouter::PreviewCallback, &CFrameRouter::EncodeCallback);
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
  channels_.SetChannelCount(s.channelCount);
  // 3. Layout.
  screen_.InitLayout(system_);
  // 4. The recorder of 32 channels keeps to the first processor.
  const dvr::config::ConfigFile file(config_.FilePath());
  router_.SetDiskWarningPopup(file.Int("System", "DiskWarningPopup", 0) != 0);
  if (channels_.channelCount() == 32 && file.Int("System", "USE_AFFINITY", 1) != 0) win::SetProcessAffinity(0, 1);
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
  if (!restart) screen_.ChooseFirstScreen();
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

void CRecorderCore::CreateViews() {
  dvr::config::tagCAMERA_CONFIG* cameras = config_.GetCameraRecords();
  const SharedChannelPorts shared{.store = &databasePort_,
                                  .feed = &feedPort_,
                                  .host = this,
                                  .viewHost = &screen_,
                                  .renderer = &renderer_,
                                  .events = this,
                                  .diskWarning = &diskWarning_};
  channels_.Create(this, system_, cameras, shared);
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

void CRecorderCore::SaveColors() {
  const int count = std::min(screen_.activeViewCount(), channels_.channelCount());
  for (int camera = 0; camera < count; ++camera) {
    uint8_t b = 0, c = 0, s = 0, h = 0;
    if (board_.GetColor(camera, &b, &c, &s, &h)) {
      config_.SaveCameraColor(camera, b, c, s, h, system_->overlayBoard);
    }
  }
}

void CRecorderCore::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  renderer_.PaintBackground(painter, &area);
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
