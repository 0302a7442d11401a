#pragma once
// CRecorderCore: the recorder's core window, a child window of the main
// window. It holds the engine (CRecorderEngine: configuration, board,
// database, event log, events, timers), the renderer and the channels (each
// a recording logic with its view), the screen (CCoreScreen: split, page,
// the views' places) and the frame router (CFrameRouter: the board's frames
// to the channels). Init brings them up in order (giving a numbered cause
// when a step fails), Start sets capture and the core timers going, Stop
// halts them and StopAll closes everything Init opened.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "recorder/camera_channel.h"
#include "recorder/channel/renderer.h"
#include "recorder/channel/overlay_video_wnd.h"
#include "recorder/channel/screen_layout.h"
#include "recorder/channel_set.h"
#include "platform/win/winmsg.h"
#include "recorder/core_notice_jobs.h"
#include "recorder/core_netlens.h"
#include "recorder/core_owner.h"
#include "recorder/core_ptz.h"
#include "recorder/core_remote.h"
#include "recorder/core_text_link.h"
#include "recorder/core_screen.h"
#include "recorder/frame_router.h"
#include "recorder/recorder_engine.h"
#include "recorder/remote_intake.h"
#include "recorder/system_key_block.h"

class QPlainTextEdit;

namespace recorder {

// The core is the target of the event dispatcher's view actions and the
// engine's host for what belongs to the screen.
class CRecorderCore : public QWidget, public events::IViewActions, public IEngineHost {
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

  void StartScreenSequence() { engine_.StartScreenSequence(); }
  void StopScreenSequence() { engine_.StopScreenSequence(); }
  void NoteUserActivity() { engine_.NoteUserActivity(); }
  // The relay controller reads its hourly schedule (USE_SCHRELAY) again.
  void ReloadRelaySchedule() { engine_.ReloadRelaySchedule(); }

  // Makes a user current: the given record when logging in, else (or when
  // the record is empty) the default user of the user store. With apply the
  // views of the cameras outside the user's camera mask show no picture and
  // the system keys are locked unless the user holds RIGHT_DESKTOP. A log-off
  // stops the log-off count.
  void SetUser(bool logIn, std::string_view record, bool apply);
  // Every camera view follows the current user's camera mask.
  void ApplyCameraRights();
  // While on, the system's key combinations do not reach the recorder.
  void LockSystemKeys(bool on);
  bool systemKeysLocked() const { return systemKeys_.on(); }

  int SetSplit(int split, int page) { return screen_.SetSplit(split, page); }
  int NextPage(bool skipEmpty) override { return screen_.NextPage(skipEmpty); }
  int SetPage(int camera) { return screen_.SetPage(camera); }
  void SetScreenSize(int mode) { screen_.SetScreenSize(mode); }
  void MoveTo(int left, int top, int right, int bottom) { screen_.MoveTo(left, top, right, bottom); }
  void SetActiveViewCount(int count) { screen_.SetActiveViewCount(count); }
  void RepositionViews() { screen_.RepositionViews(); }
  void RememberSplit(int split, int page) { screen_.RememberSplit(split, page); }
  int RestoreSplit() { return screen_.RestoreSplit(); }
  int GetRememberedSplit() const { return screen_.rememberedSplit(); }

  // IViewActions (the event dispatcher, user-interface thread).
  // Split 1 showing the camera (in split 33 camera 32 is the mirrored one).
  void ShowCameraAlone(int camera) override { screen_.ShowCameraAlone(camera); }
  void SetSpotCamera(int camera, int dwellMs) override {
    engine_.SetSpotCamera(camera, dwellMs);
  }
  void HighlightView(int camera) override { screen_.HighlightView(camera); }
  void ShowPopup(int camera, int x, int y) override { engine_.notices().ShowPopup(camera, x, y); }
  // Output 0..15 of the speaker-out board takes the state; with notify the
  // main dialog hears of it (0x807). False for an output out of range.
  bool SetHornOutput(int output, int state, bool notify) {
    return engine_.SetHornOutput(output, state, notify);
  }

  // The views' requests (user-interface thread).
  void SelectCamera(int camera) { screen_.SelectCamera(camera); }
  void ToggleCameraView(int camera, int kind) { screen_.ToggleCameraView(camera, kind); }

  // The network server's records (the main window checked the sender):
  // 1 when taken, 0 when ignored or outside Start..Stop.
  int OnCopyData(uint32_t dwData, std::span<const std::byte> data) {
    return intake_.OnCopyData(dwData, data);
  }
  // Sends camera's colour now in force to the network server; 0 for a
  // camera out of range.
  int OnCameraColorRequest(int camera);
  // A text-link record's bytes (716 and its data); 0 when they hold no
  // whole record.
  int OnTextLink(std::span<const std::byte> bytes) { return textLink_.OnTextLink(bytes); }
  // Queues a channel command (codes 6..9) for a camera in use with an audio
  // channel, which becomes the network server's audio camera; 1 when queued.
  int OnChannelCommand(int channel, int code);
  // Live sound: the selected camera's sound plays on the monitor output
  // while it is on (the Live Sound button).
  void SetLiveSound(bool on);
  bool liveSoundOn() const { return liveSound_; }
  // The network server's live-sound request (0xFBF): the camera becomes the
  // selected camera without the panel's notice, live sound takes the state.
  int OnLiveSoundRequest(int camera, bool on);
  // With a network audio mode set: live sound off and the mode cleared.
  void StopLiveSoundIfOn();

  // The camera's current picture as a new JPEG file (owner-only) in the
  // system folder's temp folder, named from the camera and the number; its
  // path, or empty when the camera has no picture or the file cannot be
  // written.
  std::filesystem::path SaveSnapshot(int camera, long number);
  // Writes an event-log record; 0 when the log is not open.
  int Log(int kind, uint32_t cameraMask, int32_t subKind, std::string_view text) {
    return engine_.Log(kind, cameraMask, subKind, text);
  }
  // Any thread: events go to the dispatcher's queue.
  int PostEvent(const events::tagALARM_EVENT& event) { return engine_.PostEvent(event); }
  std::string GetSkinText(int id) { return engine_.GetSkinText(id); }
  uint32_t GetTickCount() { return engine_.GetTickCount(); }
  uint32_t GetTimeSeconds() { return engine_.GetTimeSeconds(); }

  void SetSaveHalt(bool halt) { router_.SetSaveHalt(halt); }
  bool saveHalted() const { return router_.saveHalted(); }
  // The E Record button: while on, every camera records all its frames,
  // whatever its schedule and the disk-halt flag say.
  void SetEmergencyRecord(bool on) { router_.SetEmergencyRecord(on); }
  bool emergencyRecord() const { return router_.emergencyRecord(); }
  // The live-video overlay board stops (off) or starts and lays its split
  // out again (on); nothing without the board.
  void SetOverlay(bool on);

  // The point-of-sale text window: the edit that shows the overlay text of
  // one camera (null: the window is hidden) and that camera. The texts the
  // text link brings for the camera, their clearing and their expiry reach
  // the edit while one is set.
  void SetPosWindow(QPlainTextEdit* edit);
  void SetPosCamera(int camera) { posCamera_ = camera; }
  int posCamera() const { return posCamera_; }
  // The camera's overlay text now (its lines joined); false for a camera
  // without a channel.
  bool GetViewText(int camera, std::string* text) const;
  // Every active camera's colour values into its section (the overlay
  // board's keys only while that board is in use).
  void SaveColors();

  // The colour operations of cameras 0 .. channel count - 1 (0 for any other
  // camera): the values the board uses now, the values kept in the camera's
  // section, and new values for the board. SetColor acts only on a camera
  // whose view takes pictures. After a set with notify (SetColor's default)
  // the network server hears the values now in force (the core's own colour
  // request, 0x7FC, handled after the caller has returned).
  enum class ColorPart { kBrightness, kContrast, kSaturation, kHue };
  int GetColor(int camera, uint8_t* brightness, uint8_t* contrast, uint8_t* saturation,
               uint8_t* hue);
  int GetStoredColor(int camera, int* brightness, int* contrast, int* saturation, int* hue);
  int SetColorPart(ColorPart part, int camera, int value, bool notify = false);
  int SetBrightness(int camera, int value, bool notify = false) {
    return SetColorPart(ColorPart::kBrightness, camera, value, notify);
  }
  int SetContrast(int camera, int value, bool notify = false) {
    return SetColorPart(ColorPart::kContrast, camera, value, notify);
  }
  int SetSaturation(int camera, int value, bool notify = false) {
    return SetColorPart(ColorPart::kSaturation, camera, value, notify);
  }
  int SetHue(int camera, int value, bool notify = false) {
    return SetColorPart(ColorPart::kHue, camera, value, notify);
  }
  int SetColor(int camera, int brightness, int contrast, int saturation, int hue,
               bool notify = true);
  // The colour request (0x7FC) to the core itself: OnCameraColorRequest runs
  // from the event loop.
  void PostColorRequest(int camera);
  // A system record is loaded, BD_OVERLAY is set and the live-video board
  // binding exists.
  bool UseOverlayBoard() const;

  CRecorderEngine& engine() { return engine_; }
  dvr::config::CConfigStore& config() { return engine_.config(); }
  const dvr::config::tagSYSTEM_CONFIG* system() const { return engine_.system(); }
  recstore::CMP4DB& database() { return engine_.database(); }
  bool databaseOpen() const { return engine_.databaseOpen(); }
  boards::CCaptureBoard& board() { return engine_.board(); }
  dvr::eventlog::CEventLog& eventLog() { return engine_.eventLog(); }
  events::CEventDispatcher& dispatcher() { return engine_.dispatcher(); }
  CNoticeSender& notices() { return engine_.notices(); }
  channel::CScreenLayout& layout() { return screen_.layout(); }
  const channel::CScreenLayout& layout() const { return screen_.layout(); }
  channel::CRenderer& renderer() { return renderer_; }
  CCoreScreen& screen() { return screen_; }
  const channel::COverlayVideoWnd& overlayWindow() const { return overlayWnd_; }
  // The PTZ operations (the driver exists from Init to StopAll).
  CCorePtz& ptz() { return ptz_; }
  CFrameRouter& router() { return router_; }
  CCameraChannel* channelAt(int index) const { return channels_.at(index); }
  channel::CChannelView* view(int index) const { return channels_.view(index); }

  bool running() const { return engine_.running(); }
  int channelCount() const { return channels_.channelCount(); }
  int viewCount() const { return channels_.viewCount(); }
  int currentSplit() const { return screen_.currentSplit(); }
  int screenSizeMode() const { return screen_.screenSizeMode(); }
  int activeViewCount() const { return screen_.activeViewCount(); }
  int selectedCamera() const { return screen_.selectedCamera(); }
  int mirroredCamera() const { return screen_.mirroredCamera(); }
  bool firstScreenSet() const { return screen_.firstScreenSet(); }
  bool IsTimerArmed(int id) const { return engine_.IsTimerArmed(id); }
  int TimerPeriod(int id) const { return engine_.TimerPeriod(id); }
  // The saved-frame rates while FrameCount bit 0 is set, else null.
  const CFrameRateDisplay* frameRates() const {
    return system() != nullptr && (system()->frameCount & 1) != 0 ? &frameRates_ : nullptr;
  }
  // Frames stored since the start (both paths).
  uint64_t savedFrames() const { return router_.savedFrames(); }
  // Frames the board handed to its cameras since the start, stored or not.
  uint64_t deliveredFrames() const { return router_.deliveredFrames(); }

  // IEngineHost. A camera shows when it has a view on the current page that
  // is not hidden.
  bool CameraShows(int camera) const override { return screen_.CameraShows(camera); }
  bool TakeBoardNotice(int board) override { return router_.TakeBoardNotice(board); }
  void SetSensorMark(int camera, int mark) override {
    if (CCameraChannel* channel = channels_.at(camera)) channel->recorder().SetSensorMark(mark);
  }
  // Reads the text-capture settings again into every channel's overlay; gives 1.
  int ReloadCaptureOverlays() override;
  void ExpireTexts() override;
  // A text of the text link for one camera (empty text and data clear it).
  void ShowText(int camera, uint32_t device, std::string_view text, std::string_view data,
                int lines);

  // The three screen rectangles (small, large, full) the views fill, as
  // the default position file lays them out.
  static QRect DefaultScreenRect(int size) { return CCoreScreen::DefaultScreenRect(size); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The renderer follows the window to its new place on the screen.
  void moveEvent(QMoveEvent* event) override;
  // The start steps that can fail, each with its own result as Init reads it.
  virtual bool OpenEventLog();
  virtual int CheckDatabase();
  virtual int OpenDatabase();
  virtual bool InitRenderer();
  virtual int OpenBoard();
  // The live-video overlay board's window, on the owner window (or the
  // core without one); 0 when it cannot be made.
  virtual int CreateOverlayWindow();

 private:
  void CreateViews();
  // Every view's titles and texts into its cell of the overlay board's window.
  void RedrawViews(QPainter& painter);
  // A board's sound for one camera (capture threads).
  void OnCameraSound(int camera, const uint8_t* data, uint32_t length);
  bool IsColorCamera(int camera) const;
  // The point-of-sale window follows its camera's text (cleared: emptied).
  void UpdatePosText(int camera, bool cleared);

  CRecorderEngine engine_;
  channel::CRenderer renderer_;
  CChannelSet channels_;
  CCoreScreen screen_;
  channel::COverlayVideoWnd overlayWnd_;
  CFrameRouter router_;
  CCoreNetLens netLens_;
  CCorePtz ptz_;
  CCoreRemote remote_{*this};
  CRemoteIntake intake_{remote_};
  CCoreTextLink textLinkTarget_{*this};
  CCoreNoticeJobs noticeJobs_{*this};
  CTextLink textLink_{textLinkTarget_};
  CFrameRateDisplay frameRates_;
  SystemKeyBlock systemKeys_;
  std::atomic<bool> liveSound_{false};
  QPointer<QPlainTextEdit> posWindow_;
  int posCamera_ = -1;
};

}  // namespace recorder
