#pragma once
// CRecorderCore: the recorder's engine, a child window of the main window. It
// owns the configuration store, the capture board, the recorded-video
// database, the event log, the renderer and the channels (each a recording
// logic with its view), the screen (CCoreScreen: split, page, the views'
// places) and the frame router (CFrameRouter: the board's frames to the
// channels); Init brings them up in order (giving a numbered cause when a
// step fails), Start sets capture and the core timers going, Stop halts them
// and StopAll closes everything Init opened.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>
#include <QWidget>

#include "common/config/config_store.h"
#include "common/worker_thread.h"
#include "platform/boards/capture_board.h"
#include "platform/recstore/mp4db.h"
#include "common/shell/window_timers.h"
#include "common/eventlog/event_log.h"
#include "recorder/camera_channel.h"
#include "recorder/channel/live_ports.h"
#include "recorder/channel/renderer.h"
#include "recorder/channel/screen_layout.h"
#include "recorder/channel_set.h"
#include "recorder/core_owner.h"
#include "recorder/core_screen.h"
#include "recorder/frame_router.h"
#include "recorder/events/camera_event_raiser.h"
#include "recorder/events/disk_warning_latch.h"
#include "recorder/events/event_dispatcher.h"
#include "recorder/notice_sender.h"
#include "recorder/relay_pulse.h"

namespace recorder {

// One command of the command queue (audio modes and packets from the
// network server).
struct tagCORE_COMMAND {
  int32_t channel = 0;
  int32_t code = 0;
  int32_t length = 0;
  uint8_t data[5000] = {};
};

// Core timers.
enum CoreTimer : int {
  kTimerScreenSequence = 700,
  kTimerAutoShutdown = 701,
  kTimerLogoff = 702,
  kTimerDateWarning = 703,
  kTimerSpotSequence = 704,
  kTimerTextExpiry = 705,
  kTimerSpotDwell = 706,
  kTimerTail = 707,
  kTimerHolidays = 710,
  kTimerEventDrain = 711,  // 100 ms after the last drain's actions
  kTimerRelays = 712,
};

// The core is the host of its channels (their recording and loss reports,
// their events), and the target of the event dispatcher's view and relay
// actions; the screen is the host of the views.
class CRecorderCore : public QWidget,
                      public channel::IChannelHost,
                      public events::ICameraEventCore,
                      public events::IViewActions,
                      public events::IRelayOutput {
 public:
  static constexpr int kMaxViews = CChannelSet::kMaxViews;

  // libraryFolder: where the board libraries lie (empty: the program folder).
  explicit CRecorderCore(std::filesystem::path libraryFolder = {});
  ~CRecorderCore() override;

  int Init(CoreOwner* owner, bool restart);
  void Start();
  void Stop(bool repaint);
  int StopAll(int mode, bool keepWindow);
  int Restart(CoreOwner* owner);

  void StartScreenSequence();
  void StopScreenSequence();
  void NoteUserActivity();

  int SetSplit(int split, int page) { return screen_.SetSplit(split, page); }
  int NextPage(bool skipEmpty) { return screen_.NextPage(skipEmpty); }
  void SetScreenSize(int mode) { screen_.SetScreenSize(mode); }
  void SetActiveViewCount(int count) { screen_.SetActiveViewCount(count); }
  void RepositionViews() { screen_.RepositionViews(); }

  // IViewActions (the event dispatcher, user-interface thread).
  // Split 1 showing the camera (in split 33 camera 32 is the mirrored one).
  void ShowCameraAlone(int camera) override;
  void SetSpotCamera(int camera, int dwellMs) override;
  void HighlightView(int camera) override;
  void ShowPopup(int camera, int x, int y) override;
  // IRelayOutput.
  void PulseRelay(int relay, int durationMs) override;
  // Output 0..15 of the speaker-out board takes the state; with notify the
  // main dialog hears of it (0x807). False for an output out of range.
  bool SetHornOutput(int output, int state, bool notify);

  // The views' requests (user-interface thread).
  void SelectCamera(int camera) { screen_.SelectCamera(camera); }
  void ToggleCameraView(int camera, int kind) { screen_.ToggleCameraView(camera, kind); }

  // channel::IChannelHost (capture threads; the reports are queued).
  int HolidayMode(int camera, const win::SYSTEMTIME& now) override;
  void ReportRecording(int channel, int indicator) override;
  void ReportLoss(int channel, int loss) override;

  // Writes an event-log record; 0 when the log is not open.
  int Log(int kind, uint32_t cameraMask, int32_t subKind, std::string_view text) override;
  // ICameraEventCore (any thread): events go to the dispatcher's queue.
  int PostEvent(const events::tagALARM_EVENT& event) override;
  std::string GetSkinText(int id) override;
  uint32_t GetTickCount() override;
  uint32_t GetTimeSeconds() override;

  void SetSaveHalt(bool halt) { router_.SetSaveHalt(halt); }
  bool saveHalted() const { return router_.saveHalted(); }
  void SaveColors();

  dvr::config::CConfigStore& config() { return config_; }
  const dvr::config::tagSYSTEM_CONFIG* system() const { return system_; }
  recstore::CMP4DB& database() { return database_; }
  bool databaseOpen() const { return databaseOpen_; }
  boards::CCaptureBoard& board() { return board_; }
  dvr::eventlog::CEventLog& eventLog() { return eventLog_; }
  events::CEventDispatcher& dispatcher() { return *dispatcher_; }
  CNoticeSender& notices() { return notices_; }
  channel::CScreenLayout& layout() { return screen_.layout(); }
  channel::CRenderer& renderer() { return renderer_; }
  CCoreScreen& screen() { return screen_; }
  CFrameRouter& router() { return router_; }
  CCameraChannel* channelAt(int index) const { return channels_.at(index); }
  channel::CChannelView* view(int index) const { return channels_.view(index); }

  bool running() const { return running_; }
  int channelCount() const { return channels_.channelCount(); }
  int viewCount() const { return channels_.viewCount(); }
  int currentSplit() const { return screen_.currentSplit(); }
  int screenSizeMode() const { return screen_.screenSizeMode(); }
  int activeViewCount() const { return screen_.activeViewCount(); }
  int selectedCamera() const { return screen_.selectedCamera(); }
  int mirroredCamera() const { return screen_.mirroredCamera(); }
  bool firstScreenSet() const { return screen_.firstScreenSet(); }
  bool IsTimerArmed(int id) const;
  int TimerPeriod(int id) const;
  // Frames stored since the start (both paths).
  uint64_t savedFrames() const { return router_.savedFrames(); }

  // A camera shows when it has a view on the current page that is not hidden.
  bool CameraShows(int camera) const { return screen_.CameraShows(camera); }

  // The three screen rectangles (small, large, full) the views fill, as
  // the default position file lays them out.
  static QRect DefaultScreenRect(int size) { return CCoreScreen::DefaultScreenRect(size); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The start steps that can fail, each with its own result as Init reads it.
  virtual bool OpenEventLog();
  virtual int CheckDatabase();
  virtual int OpenDatabase();
  virtual bool InitRenderer();
  virtual int OpenBoard();

 private:
  void SetTimer(int id, int periodMs);
  void KillTimer(int id);
  void OnTimer(int id);
  void RunTimerTail();
  // The start-up event (EK_STARTUP), queued for the first drain.
  void RaiseStartupEvent();
  void DrainEvents();
  void CheckAutoShutdown();
  void CheckLogoff();
  void StepSpotSequence();
  void CommandWorker();
  void NotifyOwner(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void PostToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void CreateViews();
  void StartSiblings();
  void CloseSiblings(bool force);
  // Finds a sibling program's window by title; starts or ends it as asked
  // (start 1: start when missing; kill 2 with start 0: close politely; kill
  // with start: end by force, then start). True when its window is there.
  bool FindOrStartProgram(std::string_view title, std::string_view executable, int start,
                          int kill);

  std::filesystem::path libraryFolder_;
  boards::CCaptureBoard board_;
  dvr::eventlog::CEventLog eventLog_;
  std::mutex commandLock_;
  std::deque<tagCORE_COMMAND> commands_;
  recstore::CMP4DB database_;
  bool databaseOpen_ = false;
  channel::DatabasePort databasePort_{database_};
  channel::SharedFeedPort feedPort_;
  channel::CRenderer renderer_;
  CChannelSet channels_;
  dvr::config::CConfigStore config_;

  CoreOwner* owner_ = nullptr;
  const dvr::config::tagSYSTEM_CONFIG* system_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<bool> commandStop_{false};
  std::unique_ptr<dvr::WorkerThread> commandWorker_;
  events::CDiskWarningLatch diskWarning_;
  CNoticeSender notices_;
  std::unique_ptr<events::CEventDispatcher> dispatcher_;
  std::unique_ptr<CRelayPulse> relays_;
  CCoreScreen screen_;
  CFrameRouter router_;
  int spotPosition_ = 0;
  uint32_t heartbeatTick_ = 0;
  uint32_t activityTick_ = 0;
  shell::WindowTimers timers_;
  std::map<int, int> timerPeriods_;
};

}  // namespace recorder
