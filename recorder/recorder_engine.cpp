// The engine's members, its start steps, the owner's notices and the
// sibling programs.
#include "recorder/recorder_engine.h"

#include <cstdio>

#include <QMetaObject>

#include "common/local_ip.h"
#include "platform/portlink/portlink.h"
#include "platform/recstore/store_settings.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "recorder/board_settings.h"
#include "recorder/date_warning.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"

using dvr::eventlog::CEventLog;
using events::CEventDispatcher;
using events::tagEVENT_TARGETS;

namespace recorder {

namespace {

// Goes to the capture board in the constructor as its message callback, so the board's texts
// appear in a stop-icon box.
void ShowBoardMessage(std::string_view text) {
  win::MessageBox(text, "DVR", win::MB_OK | win::MB_ICONSTOP);
}

}  // namespace

CRecorderEngine::CRecorderEngine(std::filesystem::path libraryFolder, IEngineHost& host,
                                 events::IViewActions* views)
    : host_(host),
      libraryFolder_(std::move(libraryFolder)),
      board_(ShowBoardMessage, libraryFolder_),
      timers_(this, [this](win::UINT id) { OnTimer(static_cast<int>(id)); }) {
  // Made in the body because it takes the addresses of the notices, the buzzer and the
  // configuration. All three are declared before dispatcher_, so they also outlive it when the
  // members are destroyed.
  dispatcher_ = std::make_unique<CEventDispatcher>(
      &config_, tagEVENT_TARGETS{
          .views = views, .relays = this, .presets = this, .notices = &notices_, .buzzer = &buzzer_});
  dispatcher_->SetQueueWaker([this] { WakeEventDrain(); });
  deviceTypes_.Load(win::ProgramFolder());
  // The database's notices come on its own threads; the owner takes them on
  // the user-interface thread.
  database_.SetNotifier([this](void*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    PostToOwner(message, wParam, lParam);
  });
  // What happens to a recording drive goes to the event log (kind 5, disk).
  database_.SetDriveNotifier([this](const std::string& text) {
    // Log reads system_, so the text is copied and the check runs on the user-interface thread: a
    // drive notice handled before LoadConfiguration is dropped instead of reading a null record.
    QMetaObject::invokeMethod(
        this, [this, text] { if (system_ != nullptr) Log(5, 0, 0, text); }, Qt::QueuedConnection);
  });
}

CRecorderEngine::~CRecorderEngine() {
  // No capture thread may reach a channel once the members go.
  board_.Close();
  // A core destroyed while it runs still has its command worker: end it
  // before the audio manager it plays through goes.
  WakeCommandWorkerToStop();
  // audio_ is declared after commandWorker_, so member destruction alone would take the audio
  // manager first. Hence the explicit reset, after the stop has been signalled.
  commandWorker_.reset();
  {
    std::lock_guard guard(commandLock_);
    commands_.clear();
  }
}

// Must come before the other start steps: they read system_ without a null check. Values copied
// out of the record here, such as the channel count and the remote-net switches, change only when
// this runs again.
const dvr::config::tagSYSTEM_CONFIG* CRecorderEngine::LoadConfiguration() {
  config_.SetFilePath(dvr::config::kConfigFileName);
  config_.Load();
  system_ = config_.GetSystemRecord();
  channels_ = system_->channelCount;
  notices_.SetServerEnabled(system_->remoteNetUse != 0);
  siblings_.SetRemoteNetUse(system_->remoteNetUse != 0);
  // The holiday table may stem from the earlier configuration, so it is marked stale here and not
  // kept until the day changes.
  holidays_.Invalidate();
  dateWarningStart_ = DateWarningStart(system_->dateWarningStart, system_->dateWarningTime);
  return system_;
}

bool CRecorderEngine::OpenEventLog() {
  // Any mode other than kFileMode selects the database log.
  if (system_->logMode == CEventLog::kFileMode)
    return eventLog_.OpenFile(system_->logFile, system_->logSize);
  return eventLog_.OpenDatabase(system_->logServer, system_->logName, system_->logUser,
                                system_->logPassword);
}

int CRecorderEngine::CheckDatabase() {
  // The installer's volume size and the slot count of a new disk, for the
  // check and the opening that follows it.
  database_.SetStoreOptions(recstore::ReadStoreSettings());
  return database_.CheckDataBase();
}

// Success is 1 and failure 0, the reverse sense of CheckDatabase, where a value above 0 means
// failure.
int CRecorderEngine::OpenDatabase() {
  databaseOpen_ = database_.OpenSaveDataBase() != 0;
  return databaseOpen_ ? 1 : 0;
}

void CRecorderEngine::WatchDatabase() {
  database_.SetParentHwnd(this, WM_DB_VOLUME);
  database_.SetMessageDayCount(this, WM_DB_DAYCOUNT);
}

int CRecorderEngine::OpenBoard(int channels, void* context, M4_PREVIEW_CALLBACK preview,
                               M4_ENCODE_CALLBACK encode) {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  return board_.Open(s.boardType, s.imageFormat, s.videoStandard, s.overlayBoard, s.speakOut,
                     channels, BoardSettingsOf(config_.GetCameraRecords(), channels), context,
                     preview, encode);
}

void CRecorderEngine::PrepareBoard() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  board_.SetEncodingOption(s.keyOnly, s.keyInterval);
  CreateIo();
}

void CRecorderEngine::SetupWatchdog() {
  char address[dvr::kLocalIPTextSize] = {};
  localAddress_ = dvr::GetLocalIPText(address) ? address : "";
  board_.SetupWatchdog(system_->watchdogUse, system_->watchdogTime, system_->watchdogBell);
}

void CRecorderEngine::LogStart() {
  // Starts zeroed, so if the database fills in no time the record ends in " 0-0-0 0:0:0". The
  // fields are not padded: 5 March 2024, 07:04:09 gives " 2024-3-5 7:4:9".
  win::SYSTEMTIME last{};
  database_.GetLastTimeOfDB(&last);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " %d-%d-%d %d:%d:%d", last.wYear, last.wMonth, last.wDay,
                last.wHour, last.wMinute, last.wSecond);
  Log(5, 0, 0, GetSkinText(75) + stamp);
}

void CRecorderEngine::PublishSpeakOutState() {
  // Without a horn board the zeroed state is still written, so the shared feed shows a count of 0
  // and not an earlier state.
  tagSPEAKOUT_STATE speakOut{};
  if (board_.hornMode() == boards::CCaptureBoard::kHornPresent) {
    speakOut.count = boards::CCaptureBoard::kHornCount;
    board_.GetHornStates(speakOut.states, boards::CCaptureBoard::kHornCount);
  }
  SHF_WriteSpeakOutState(&speakOut);
}

bool CRecorderEngine::SetHornOutput(int output, int state, bool notify) {
  if (output < 0 || output >= boards::CCaptureBoard::kHornCount) return false;
  // The board takes the states of all outputs at once, so the present ones are read, one is
  // changed and the whole set goes back. For output 3 and state 1 only states[3] changes.
  int states[boards::CCaptureBoard::kHornCount] = {};
  board_.GetHornStates(states, boards::CCaptureBoard::kHornCount);
  states[output] = state;
  board_.SetHornStates(states, boards::CCaptureBoard::kHornCount);
  // The shared feed's states first, so the server reads the new one.
  PublishSpeakOutState();
  notices_.SendSpeakerNotice(output, state);
  // Only the owner's notice depends on notify; the shared feed and the speaker notice are updated
  // either way.
  if (notify) NotifyOwner(WM_SPEAK_STATE, static_cast<uintptr_t>(output), state);
  return true;
}

int CRecorderEngine::Log(int kind, uint32_t cameraMask, int32_t subKind, std::string_view text) {
  // Text beyond 1023 bytes is cut off; shorter or empty text passes unchanged.
  return eventLog_.Log(kind, cameraMask, subKind, system_->logOption, text.substr(0, 1023));
}

void CRecorderEngine::NotifyOwner(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Calls the owner directly on the calling thread; without an owner the notice is dropped.
  if (owner_ != nullptr) owner_->OnCoreNotice(message, wParam, lParam);
}

void CRecorderEngine::GoToPreset(int camera, int preset) {
  NotifyOwner(WM_PTZ_PRESET, static_cast<uintptr_t>(camera), preset);
}

void CRecorderEngine::PostToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The arguments are copied, but anything a pointer in them refers to must live until the event
  // loop runs the call. The owner is looked up then, not at posting, and a call still queued when
  // the engine is destroyed never runs.
  QMetaObject::invokeMethod(
      this, [this, message, wParam, lParam] { NotifyOwner(message, wParam, lParam); },
      Qt::QueuedConnection);
}

void CRecorderEngine::StartSiblings() {
  const dvr::config::tagSYSTEM_CONFIG& s = *system_;
  if (s.remoteNetUse != 0) {
    siblings_.FindOrStartProgram(kRemoteGateProgram, 1, 2);
    siblings_.FindOrStartProgram(kNotifierProgram, 1, 2);
  }
  // Port 0 leaves the text link off, and the collector program is then not started either.
  if (s.externalPort != 0) {
    host_.ReloadCaptureOverlays();
    // The link's thread: the record is valid during the call only.
    PTL_SetInterfaceValues(
        [this](uint32_t, const tagTEXT_LINK_RECORD* record, size_t size) {
          if (record == nullptr) return;
          const auto* first = reinterpret_cast<const std::byte*>(record);
          QMetaObject::invokeMethod(
              this,
              [this, bytes = std::vector<std::byte>(first, first + size)] {
                // The receiver is looked up when the queued call runs; without one the record is
                // dropped.
                if (textLink_) textLink_(bytes);
              },
              Qt::QueuedConnection);
        },
        s.externalPort, WM_TEXT_LINK);
    // Listening begins only after the handler and port are set. A failure is shown to the user but
    // does not end the start: the collector is still started.
    if (PTL_Listen() == 0) {
      win::MessageBox(SkinTextWith(47, {s.externalPort}, "The text link port %d could not be opened."),
                      "DVR", win::MB_OK | win::MB_ICONEXCLAMATION);
    }
    siblings_.FindOrStartProgram(kCollectorProgram, 1, 2);
  }
}

// Asks each sibling to end (start 0). With force the kill argument is 1 instead of 2 and the spot
// router is left alone. The text link ends before the collector is closed.
void CRecorderEngine::CloseSiblings(bool force) {
  if (!force) siblings_.FindOrStartProgram(kSpotRouterProgram, 0, 2);
  PTL_End();
  for (const SiblingProgram& program :
       {kCollectorProgram, kNotifierProgram, kWallDisplayProgram, kRemoteGateProgram}) {
    siblings_.FindOrStartProgram(program, 0, force ? 1 : 2);
  }
}

}  // namespace recorder
