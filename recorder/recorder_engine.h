#pragma once
// CRecorderEngine: what makes the recorder record and react, without a
// window: the configuration store, the capture board, the recorded-video
// database, the event log, the event dispatcher with its notices and relays,
// the command queue with its worker, the sibling programs, and the core
// timers with their checks. The core window (CRecorderCore) brings it up
// step by step beside the screen and the channels, and is its host for what
// belongs to the screen.
//
// User-interface thread, except where a member says otherwise.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <QObject>

#include "common/config/config_store.h"
#include "common/eventlog/event_log.h"
#include "common/records/program_records.h"
#include "common/shell/window_timers.h"
#include "common/worker_thread.h"
#include "platform/boards/capture_board.h"
#include "platform/recstore/mp4db.h"
#include "recorder/channel/channel_ports.h"
#include "recorder/channel/live_ports.h"
#include "recorder/audio_manager.h"
#include "recorder/core_owner.h"
#include "recorder/device_type_map.h"
#include "recorder/events/camera_event_raiser.h"
#include "recorder/events/disk_warning_latch.h"
#include "recorder/events/event_dispatcher.h"
#include "recorder/events/wave_buzzer.h"
#include "recorder/holiday_table.h"
#include "recorder/notice_sender.h"
#include "recorder/relay_controller.h"
#include "recorder/sensor_poller.h"
#include "recorder/sibling_programs.h"

namespace recorder {

using dvr::records::tagCORE_COMMAND;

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
  kTimerSensors = 713,
};

// What the engine asks of the screen's side.
class IEngineHost {
 public:
  virtual ~IEngineHost() = default;
  // The screen sequence's next page that shows a camera.
  virtual int NextPage(bool skipEmpty) = 0;
  // Whether a camera shows on the screen (the spot output takes only those).
  virtual bool CameraShows(int camera) const = 0;
  // True once for each fault of board 0..7 the frames brought.
  virtual bool TakeBoardNotice(int board) = 0;
  // A camera's sensor-recording mark: 0 none, 1 sensor alarm, 2 forced save.
  virtual void SetSensorMark(int camera, int mark) = 0;
  // The channels' overlay texts: their settings read again (before the text
  // link listens) and their dwell time checked (timer 705).
  virtual int ReloadCaptureOverlays() { return 0; }
  virtual void ExpireTexts() {}
};

// The engine is the host of the channels' recording (their reports and
// events) and the target of the event dispatcher's relay and preset actions
// (a preset goes to the main dialog as 0x7F9); the view actions go to
// `views`.
class CRecorderEngine : public QObject,
                        public channel::IChannelHost,
                        public events::ICameraEventCore,
                        public events::IRelayOutput,
                        public events::IPresetControl,
                        public ISensorCore,
                        public IIoStates {
 public:
  static constexpr int kBoardNotices = 8;
  static constexpr size_t kCommandLimit = 64;

  // libraryFolder: where the board libraries lie (empty: the program folder).
  CRecorderEngine(std::filesystem::path libraryFolder, IEngineHost& host,
                  events::IViewActions* views);
  ~CRecorderEngine() override;

  // The start steps, in the order the core takes them.
  void SetOwner(CoreOwner* owner) { owner_ = owner; }
  // Loads halvane.dat; gives the system record.
  const dvr::config::tagSYSTEM_CONFIG* LoadConfiguration();
  bool OpenEventLog();
  // Above 0 when the database fails its check.
  int CheckDatabase();
  int OpenDatabase();
  // The database's volume and day-count notices go to the owner.
  void WatchDatabase();
  int OpenBoard(int channels, void* context, M4_PREVIEW_CALLBACK preview,
                M4_ENCODE_CALLBACK encode);
  // The board's encoding options and the relays behind it.
  void PrepareBoard();
  // The host's address text (empty without a network address) and the
  // hardware watchdog.
  void SetupWatchdog();
  const std::string& localAddress() const { return localAddress_; }
  void StartSiblings();
  // Who takes the text link's records, on the user-interface thread: a
  // copy of each record's bytes (716 and its data).
  void SetTextLinkReceiver(std::function<void(std::span<const std::byte>)> receiver) {
    textLink_ = std::move(receiver);
  }
  // The sibling programs (see CSiblingPrograms).
  CSiblingPrograms& siblings() { return siblings_; }
  bool FindOrStartProgram(const SiblingProgram& program, int start, int kill) {
    return siblings_.FindOrStartProgram(program, start, kill);
  }
  // The start record, with the time of the newest recording.
  void LogStart();
  void PublishSpeakOutState();
  // The start-up event (EK_STARTUP), queued for the first drain.
  void RaiseStartupEvent();

  // Tells the owner of the volumes and the saved days.
  void ReportVolumes();
  // The board's capture, the command worker and the core timers.
  void Start();
  // Ends the timers and the dispatcher's thread; the board still captures.
  void Halt();
  void StopCommandWorker();
  // Closes the siblings, the watchdog, the relays, the board and the
  // database (the channels go next), then, by CloseLog, the event log.
  void Close(int mode, bool keepWindow);
  void CloseLog() { eventLog_.Close(); }

  void StartScreenSequence();
  void StopScreenSequence();
  void NoteUserActivity();
  // The log-off count stops (the default user needs none).
  void ForgetUserActivity();
  // The spot output shows the camera for the dwell time, then the sequence
  // goes on.
  void SetSpotCamera(int camera, int dwellMs);
  // IRelayOutput.
  void PulseRelay(int relay, int durationMs) override;
  void GoToPreset(int camera, int preset) override;
  // Relay 0..RelayCount-1 on until switched off, or off.
  void SetRelay(int relay, bool on);
  // Reads USE_SCHRELAY and SCHRELAY_%d again.
  void ReloadRelaySchedule();
  // The network server's report of a sensor (remote commands 8 and 9), taken
  // as a reading of the input; 0 for a sensor outside the sensor count.
  int ReportSensor(int sensor, bool active);
  // ISensorCore (the sensor poller's reports).
  void SetSensorMark(int camera, int mark) override { host_.SetSensorMark(camera, mark); }
  void OnSensorChanged(int sensor, int state, bool changed, int linkedCount,
                       const int32_t* linkFlags) override;
  // A relay's new state: the lamp, the relay notice, the log.
  void OnRelayChanged(int relay, int state);
  // IIoStates.
  void GetIoStates(uint8_t sensors[32], uint8_t relays[16]) const override;
  void GetRawInputs(uint8_t inputs[32]) const override;
  CSensorPoller* sensorPoller() { return sensors_.get(); }
  // The external devices' event actions, read from the program folder at
  // construction; a test reads them from its own folder.
  void LoadDeviceTypes(const std::filesystem::path& folder) { deviceTypes_.Load(folder); }
  const CDeviceTypeMap& deviceTypes() const { return deviceTypes_; }
  CRelayController* relayController() { return relays_.get(); }
  // The network server's heartbeat (a client list) came now.
  void NoteHeartbeat() { siblings_.NoteHeartbeat(); }
  uint32_t heartbeatTick() const { return siblings_.heartbeatTick(); }
  // Appends to the command queue; false when it holds kCommandLimit already
  // (the worker serves it every 10 ms; a flood must not grow it without end).
  bool QueueCommand(const tagCORE_COMMAND& command);
  // The audio manager (Init's step after the board), and the network audio
  // mode the command worker sets from the codes 6..9: 0 off, 1 listen,
  // 2 talk, 3 both; the camera whose sound the network server gets.
  void CreateAudioManager();
  CAudioManager* audio() { return audio_.get(); }
  int audioMode() const { return audioMode_; }
  void SetAudioMode(int mode) { audioMode_ = mode; }
  int audioChannel() const { return audioChannel_; }
  void SetAudioChannel(int channel) { audioChannel_ = channel; }
  size_t QueuedCommands();
  // Output 0..15 of the speaker-out board takes the state; with notify the
  // main dialog hears of it (0x807). False for an output out of range.
  bool SetHornOutput(int output, int state, bool notify);

  // channel::IChannelHost (capture threads; the reports are queued).
  int HolidayMode(int camera, const win::SYSTEMTIME& now) override;
  // Builds the holiday table again when the day has changed (timer 710).
  void UpdateHolidays();
  const CHolidayTable& holidays() const { return holidays_; }

  // DATEWARNING_USE is set and DATEWARNING_TERM days have passed since the
  // start (DATEWARNING_STARTDATE at DATEWARNING_TIME).
  bool IsDateWarningDue() const;
  bool IsDateWarningDueAt(std::time_t now) const;
  // With DATEWARNING_USE, the period starts again now: the date and the
  // hour and minute are written to halvane.dat.
  void RestartDateWarning();
  void ReportRecording(int channel, int indicator) override;
  void ReportLoss(int channel, int loss) override;

  // Writes an event-log record; 0 when the log is not open.
  int Log(int kind, uint32_t cameraMask, int32_t subKind, std::string_view text) override;
  // ICameraEventCore (any thread): events go to the dispatcher's queue.
  int PostEvent(const events::tagALARM_EVENT& event) override;
  std::string GetSkinText(int id) override;
  uint32_t GetTickCount() override;
  uint32_t GetTimeSeconds() override;

  // A notice to the owner at once, and one queued from any thread.
  void NotifyOwner(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void PostToOwner(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // A board has raised a notice (any thread): the timer tail runs on the
  // user-interface thread at once instead of at timer 707's next tick.
  void WakeTimerTail();
  // A record joined the event queue (any thread): the drain timer, held
  // while the queue was empty, ticks again.
  void WakeEventDrain();

  dvr::config::CConfigStore& config() { return config_; }
  const dvr::config::tagSYSTEM_CONFIG* system() const { return system_; }
  recstore::CMP4DB& database() { return database_; }
  bool databaseOpen() const { return databaseOpen_; }
  boards::CCaptureBoard& board() { return board_; }
  dvr::eventlog::CEventLog& eventLog() { return eventLog_; }
  events::CEventDispatcher& dispatcher() { return *dispatcher_; }
  CNoticeSender& notices() { return notices_; }
  events::CDiskWarningLatch& diskWarning() { return diskWarning_; }
  channel::IFrameStore* frameStore() { return &databasePort_; }
  channel::ILiveFeed* liveFeed() { return &feedPort_; }
  bool running() const { return running_; }
  bool IsTimerArmed(int id) const;
  int TimerPeriod(int id) const;

 private:
  // lateMs: how late its ticks may come, to come in a wake the thread has
  // anyway (see shell::WindowTimers).
  void SetTimer(int id, int periodMs, int lateMs = 0);
  void KillTimer(int id);
  void OnTimer(int id);
  void RunTimerTail();
  // Timer 707 stays set, but ticks only while the network-server watch
  // needs its 25 ms ticks; otherwise the tail runs on the other timers'
  // ticks and on WakeTimerTail.
  void PaceTimerTail();
  void DrainEvents();
  void CheckAutoShutdown();
  void CheckLogoff();
  void StepSpotSequence();
  void CommandWorker();
  void WakeCommandWorkerToStop();
  void CloseSiblings(bool force);
  void CreateIo();
  void StartIo();
  void StopIo();

  IEngineHost& host_;
  std::filesystem::path libraryFolder_;
  boards::CCaptureBoard board_;
  dvr::eventlog::CEventLog eventLog_;
  std::mutex commandLock_;
  std::condition_variable commandReady_;  // a command queued, or the stop
  std::deque<tagCORE_COMMAND> commands_;
  recstore::CMP4DB database_;
  bool databaseOpen_ = false;
  channel::DatabasePort databasePort_{database_};
  channel::SharedFeedPort feedPort_;
  dvr::config::CConfigStore config_;

  CoreOwner* owner_ = nullptr;
  const dvr::config::tagSYSTEM_CONFIG* system_ = nullptr;
  int channels_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> commandStop_{false};
  std::unique_ptr<dvr::WorkerThread> commandWorker_;
  std::unique_ptr<CAudioManager> audio_;
  std::atomic<int> audioMode_{0};
  std::atomic<int> audioChannel_{-1};
  events::CWaveBuzzer buzzer_;
  events::CDiskWarningLatch diskWarning_;
  CNoticeSender notices_;
  std::unique_ptr<events::CEventDispatcher> dispatcher_;
  std::unique_ptr<CRelayController> relays_;
  std::unique_ptr<CSensorPoller> sensors_;
  CDeviceTypeMap deviceTypes_;
  int spotPosition_ = 0;
  CSiblingPrograms siblings_;
  std::function<void(std::span<const std::byte>)> textLink_;
  uint32_t activityTick_ = 0;
  shell::WindowTimers timers_;
  std::map<int, int> timerPeriods_;
  CHolidayTable holidays_;
  std::optional<std::time_t> dateWarningStart_;
  std::string localAddress_;
};

}  // namespace recorder
