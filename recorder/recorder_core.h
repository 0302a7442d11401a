#pragma once
// CRecorderCore: the recorder's engine, a child window of the main window. It
// owns the configuration store, the capture board, the recorded-video
// database, the event log, the screen layout, the renderer and the channels
// (each a recording logic with its view); Init
// brings them up in order (giving a numbered cause when a step fails), Start
// sets capture and the core timers going, Stop halts them and StopAll closes
// everything Init opened.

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
#include "recorder/core_owner.h"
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
// their events) and of their views (selection, one-camera view, pan/tilt/
// zoom drags), and the target of the event dispatcher's view and relay
// actions.
class CRecorderCore : public QWidget,
                      public channel::IChannelHost,
                      public channel::IViewHost,
                      public events::ICameraEventCore,
                      public events::IViewActions,
                      public events::IRelayOutput {
 public:
  static constexpr int kMaxViews = 33;
  static constexpr int kBoardNotices = 8;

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

  int SetSplit(int split, int page);
  int NextPage(bool skipEmpty);
  void SetScreenSize(int mode);
  void SetActiveViewCount(int count);
  void RepositionViews();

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

  // channel::IViewHost (user-interface thread).
  void SelectCamera(int camera) override;
  bool CanMoveCamera(int camera) override;
  void PtzMove(int direction, int start, int camera) override;
  void ToggleCameraView(int camera, int kind) override;
  void SetStreamSize(int camera, int width, int height) override;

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

  void SetSaveHalt(bool halt) { diskHalt_ = halt; }
  bool saveHalted() const { return diskHalt_; }
  void SaveColors();

  dvr::config::CConfigStore& config() { return config_; }
  const dvr::config::tagSYSTEM_CONFIG* system() const { return system_; }
  recstore::CMP4DB& database() { return database_; }
  bool databaseOpen() const { return databaseOpen_; }
  boards::CCaptureBoard& board() { return board_; }
  dvr::eventlog::CEventLog& eventLog() { return eventLog_; }
  events::CEventDispatcher& dispatcher() { return *dispatcher_; }
  CNoticeSender& notices() { return notices_; }
  channel::CScreenLayout& layout() { return layout_; }
  channel::CRenderer& renderer() { return renderer_; }
  CCameraChannel* channelAt(int index) const;
  channel::CChannelView* view(int index) const;

  bool running() const { return running_; }
  int channelCount() const { return channels_; }
  int viewCount() const { return viewCount_; }
  int currentSplit() const { return currentSplit_; }
  int screenSizeMode() const { return screenSize_; }
  int activeViewCount() const { return activeViews_; }
  int selectedCamera() const { return selectedCamera_; }
  int mirroredCamera() const { return mirroredCamera_; }
  bool firstScreenSet() const { return firstScreenSet_; }
  bool IsTimerArmed(int id) const;
  int TimerPeriod(int id) const;
  // Frames stored since the start (both paths).
  uint64_t savedFrames() const { return savedFrames_; }

  // A camera shows when it has a view on the current page that is not hidden.
  bool CameraShows(int camera) const;

  // The three screen rectangles (small, large, full) the views fill, as
  // the default position file lays them out.
  static QRect DefaultScreenRect(int size);

  // Board callbacks.
  static void PreviewCallback(void* context, tagM4_PREVIEW_FRAME* frame);
  static void EncodeCallback(void* context, tagM4_ENCODE_FRAME* frame);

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
  void OnPreview(const tagM4_PREVIEW_FRAME& frame);
  void OnEncoded(const tagM4_ENCODE_FRAME& frame);
  void InitLayout();
  void CreateViews();
  void DestroyViews();
  // After a split or page change: the selected camera stays when the page
  // shows it, else the page's first camera is selected.
  void KeepSelectionOnPage();
  // In split 33 the spare view repeats the mirrored camera's view.
  void LinkMirror();
  void HandFrameToChannel(CCameraChannel& target, const tagM4_ENCODE_FRAME& frame);
  void ChooseFirstScreen();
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
  channel::CScreenLayout layout_;
  channel::CRenderer renderer_;
  std::array<std::unique_ptr<CCameraChannel>, kMaxViews> views_;
  dvr::config::CConfigStore config_;

  CoreOwner* owner_ = nullptr;
  const dvr::config::tagSYSTEM_CONFIG* system_ = nullptr;
  int channels_ = 0;
  int viewCount_ = 0;
  std::array<QRect, 3> screenRects_{};
  int screenSize_ = 0;
  int currentSplit_ = -1;
  std::atomic<int> activeViews_{4};
  std::atomic<bool> running_{false};
  std::atomic<bool> diskHalt_{false};
  std::atomic<bool> commandStop_{false};
  std::unique_ptr<dvr::WorkerThread> commandWorker_;
  std::array<std::atomic<bool>, kBoardNotices> boardNotices_{};
  events::CDiskWarningLatch diskWarning_;
  CNoticeSender notices_;
  std::unique_ptr<events::CEventDispatcher> dispatcher_;
  std::unique_ptr<CRelayPulse> relays_;
  bool diskWarningPopup_ = false;  // DiskWarningPopup
  std::atomic<bool> eRecord_{false};  // the E Record button
  std::atomic<uint64_t> savedFrames_{0};
  int selectedCamera_ = 0;
  int mirroredCamera_ = 0;
  int rememberedSplit_ = -1;
  int rememberedPage_ = -1;
  std::atomic<int> previewBusy_{0};
  bool firstScreenSet_ = false;
  int spotPosition_ = 0;
  uint32_t heartbeatTick_ = 0;
  uint32_t activityTick_ = 0;
  std::recursive_mutex layoutLock_;
  shell::WindowTimers timers_;
  std::map<int, int> timerPeriods_;
  std::vector<uint8_t> previewPicture_;  // the board's one preview thread
};

}  // namespace recorder
