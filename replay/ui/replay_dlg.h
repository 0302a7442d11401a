#pragma once
// CReplayDlg: the playback program's skinned main window "DVR Replay".
//
// It owns the engine (through EnginePort), the display, the play panel and
// the other panels, logs the user in, and carries out the jump texts that
// arrive by WM_COPYDATA or "/D". Every jump, seek and single step runs on
// this window's thread after the play thread has been stopped and joined;
// frames decoded on the play thread reach the views by a queued hand-off and
// are painted here.

#include <QDialog>
#include <QImage>
#include <functional>
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/records/program_arguments.h"
#include "common/shell/shell_window.h"
#include "replay/engine_port.h"
#include "replay/play_control.h"
#include "replay/play_speed.h"
#include "replay/sound_player.h"
#include "replay/user_rights.h"
#include "replay/ui/db_source_panel.h"
#include "replay/ui/display_manager.h"
#include "replay/ui/image_panel.h"
#include "replay/ui/image_calc.h"
#include "replay/ui/play_panel.h"
#include "replay/ui/split_panel.h"
#include "replay/ui/text_data_window.h"
#include "replay/ui/thumbnail_search.h"
#include "replay/ui/timeline.h"
#include "replay/ui/tools_panel.h"

namespace replay {

inline constexpr char kWindowTitle[] = "DVR Replay";

// Skin texts.
enum ReplayText : int {
  kTextNoRight = 5,
  kTextPlayMode = 17,
  kTextNoFrameYet = 29,
  kTextCaption = 33,
  kTextNoRecording = 39,
  kTextOverviewMode = 73,
  kTextThumbnailMode = 74,
  kTextNoFrameFound = 80,
  kTextNoFrameToMark = 65,
  kTextAddBookmark = 71,
  kTextBookmarkExists = 72,
  kTextPictureSaved = 2,
  kTextVerifyToolFailed = 66,
  kTextBackupToolFailed = 67,
  kTextCdProgramFailed = 68,
  kTextSearchProgramFailed = 69,
  kTextAskCaption = 76,
  kTextPrintTitle = 77,
};
inline constexpr int kMessageNotAdministrator = 78;

struct ReplayOptions {
  dvr::records::ReplayCommand command;
  bool handOver = false;  // "1" alone
  std::filesystem::path programFolder;
  std::filesystem::path databasePath;  // empty: the local recordings
  std::filesystem::path grabFile;      // a picture of the window after the start and each jump
};

// What the tools ask of a person, replaceable where nobody answers.
struct ToolHooks {
  // Runs a modal dialog; its result (the dialog's exec by default).
  std::function<int(QDialog&)> runModal;
  // The file a picture is saved to; nullopt: cancelled (a save-file dialog by default).
  std::function<std::optional<std::filesystem::path>()> chooseJpegPath;
  // The PDF file a page is printed to where no printer or display is (by
  // default "DVR Image Print File <time>.pdf" in the system folder's "print").
  std::function<std::filesystem::path()> printFile;
};

// The outcome of a jump text received.
enum class JumpResult { kShown, kRefused, kNoRecording, kNotFound };

class CReplayDlg : public shell::CShellDialog {
 public:
  CReplayDlg(std::unique_ptr<EnginePort> engine, ReplayOptions options);
  ~CReplayDlg() override;

  // The dialog's initialisation; false ends the program (no login, no right).
  bool StartUp();

  // A jump text as WM_COPYDATA brings it: exactly 16 characters of a jump
  // (IsJumpTaken), carried out at once here.
  static bool IsJumpTaken(std::string_view text);
  JumpResult ReceiveJump(std::string_view text);
  JumpResult ExecuteJump(std::string_view text);
  bool ShowTimeOnCamera(const win::SYSTEMTIME& time, int camera);
  // After a seek or a stored-place jump showed a camera's frame: its day
  // selected and marked, the timeline on it, the camera alone on screen.
  void ShowFoundFrame(const recstore::tagSAVEPARAM& header, int camera);
  // Bookmarks the frame of the selected view (or of the single screen)
  // after asking (skin text 71); the tools panel's button.
  void AddBookmark();
  // The backup folder becomes the database: the engine's database closed,
  // the folder opened, its first recorded day selected. False, with the
  // window's database path kept, when it does not open.
  bool OpenBackupFolder(const std::filesystem::path& folder);
  const std::filesystem::path& databasePath() const { return options_.databasePath; }
  const std::filesystem::path& programFolder() const { return options_.programFolder; }
  CDbSourcePanel& dbSourcePanel() { return *dbSourcePanel_; }
  void SelectDate(int year, int month, int day);
  bool MarkRecordedDays(int year, int month);
  void ShowCalendar(bool show);
  bool IsCalendarShown() const;
  // The timeline's stop-button follow-up: back to the first second of the
  // minute selected on the timeline.
  void ReturnToSelectedMinute();
  void SetViewMode(int mode, int argument);
  bool CheckFrameShown();
  void StopPlayback();
  // Starts play in a state: the sound walk for play forward in sound mode.
  void StartPlay(PlayState state);
  // The timeline's sound switch: 2 plays the sound of the current camera
  // with its pictures, 0 pictures only; the position is shown again.
  void SetSoundMode(int mode);
  void ShowStatusText(const std::string& text);
  // The export right; with `ask`, a user who lacks it may log in again. Any
  // user has it on a PC without the recorder.
  bool CheckExportRight(bool ask);
  // Shows or hides the text-data window, made on first use with the
  // selected view's text.
  bool ShowTextWindow(bool show);
  CTextDataWindow* textWindow() const { return textWindow_.get(); }
  // The tooltip of the skin item under a point (text 1000 + item); empty
  // where there is none.
  std::string ToolTipAt(QPoint point) const;

  // The tools panel's work (each checks the rights and the screen it needs).
  void SetToolHooks(ToolHooks hooks);
  int RunModal(QDialog& dialog);
  void EnterImageProcessing();
  void LeaveImageProcessing();
  bool imageProcessing() const { return imageProcessing_; }
  void SavePictureAsJpeg();
  void PrintCurrentPicture(int size);
  void OpenExportDialog();
  void LaunchSifter();
  void BurnCd();
  void StartBackupTool();
  void StartVerificationTool();
  // The JPEG saved last (handed to the CD burn); empty when none.
  const std::filesystem::path& lastSavedPicture() const { return lastSavedPicture_; }
  // Sets a cursor resource during a mouse move (0: the arrow).
  void SetCursorResource(int resource);
  int cursorResource() const { return cursorResource_; }
  CToolsPanel& toolsPanel() { return *toolsPanel_; }
  CImagePanel& imagePanel() { return *imagePanel_; }
  // The camera-mask text of the user logged in; empty when there is none.
  std::string CameraMaskText() const;

  // Frames waiting for the window's thread, shown now.
  void DrainFrames();

  EnginePort& engine() { return *engine_; }
  CDisplayManager& display() { return display_; }
  CPlayPanel& playPanel() { return *playPanel_; }
  CPlayControl& playControl() { return *control_; }
  CTimeline& timeline() { return *timeline_; }
  CImageCalc& calendar() { return *calendar_; }
  CSplitPanel& splitPanel() { return *splitPanel_; }
  CThumbnailSearch& thumbnails() { return *thumbnails_; }
  const std::string& modeCaption() const { return modeCaption_; }
  int selectedYear() const { return year_; }
  int selectedMonth() const { return month_; }
  int selectedDay() const { return day_; }
  int currentCamera() const { return currentCamera_; }
  // The hour and minute last given to the timeline (-1: none).
  int timelineHour() const { return timelineHour_; }
  int timelineMinute() const { return timelineMinute_; }
  const UserRights& rights() const { return rights_; }
  const PermissionTable& permission() const { return permission_; }
  int startMode() const { return startMode_; }
  int viewMode() const { return viewMode_; }
  bool frameShown() const { return frameShown_; }
  bool topmost() const { return topmost_; }
  int channelCount() const { return channels_; }
  const std::string& statusText() const { return statusText_; }
  const std::string& timeText() const { return timeText_; }
  const std::string& cameraText() const { return cameraText_; }
  const std::string& sizeText() const { return sizeText_; }
  // Saves a picture of the window (atomically replaced); false on failure.
  bool Grab(const std::filesystem::path& file);

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void OnTimer(win::UINT id) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool OnFrame(const DecodedFrame& frame, bool paced);
  void ShowFrameNow(ShownFrame frame);
  void UpdateFrameInfo(const recstore::tagSAVEPARAM& header);
  bool LoginAtStart();
  void LoginByName(const std::string& name);
  void HandPermissionsToEngine();
  void LoadDayTable();
  void MakeTopmost(bool on);
  void SingleStep(bool forward);
  void SoundWalk(const std::atomic<bool>& stop);
  void AfterJump();
  CTimeline::Owner TimelineOwner();
  void PlaceCalendar();
  // Runs a thumbnail step with the status fields held, then shows its caption.
  void RunThumbnailStep(const std::function<void()>& step);

  // Members in the order of construction.
  std::unique_ptr<EnginePort> engine_;
  CDisplayManager display_;
  std::unique_ptr<CPlayControl> control_;
  std::unique_ptr<CPlayPanel> playPanel_;
  std::unique_ptr<CImagePanel> imagePanel_;
  std::unique_ptr<CSplitPanel> splitPanel_;
  std::unique_ptr<CTimeline> timeline_;
  CImageCalc* calendar_ = nullptr;  // a child of this window
  std::unique_ptr<CDbSourcePanel> dbSourcePanel_;
  std::unique_ptr<CToolsPanel> toolsPanel_;
  std::unique_ptr<CThumbnailSearch> thumbnails_;
  std::unique_ptr<SoundSink> soundSink_;
  std::unique_ptr<SoundConverter> soundConverter_;

  ReplayOptions options_;
  int startMode_ = 0;
  bool topmost_ = false;
  int year_ = 2002, month_ = 1, day_ = 1;
  int viewMode_ = 0;
  bool dateGuard_ = false, busy_ = false;
  std::atomic<bool> frameShown_{false};
  win::SYSTEMTIME previousFrameTime_{}, currentFrameTime_{};
  int lastSizeCode_ = -1;
  recstore::tagSAVEPARAM shownHeader_{};  // the frame the last jump showed
  UserRights rights_;
  PermissionTable permission_{};
  bool recorderPresent_ = false;
  int timeMode_ = 0, channels_ = 16, rightButton_ = 0;
  int timelineHour_ = -1, timelineMinute_ = -1;
  int currentCamera_ = 0;
  std::string statusText_, captionText_, timeText_, byteText_, cameraText_, eventText_, codecText_,
      sizeText_, dateText_;
  bool skinLoaded_ = false;
  std::optional<QPoint> dragOffset_;
  ToolHooks hooks_;
  bool imageProcessing_ = false;
  std::string modeCaption_;
  int cursorResource_ = 0;
  bool cursorSet_ = false;
  std::filesystem::path lastSavedPicture_;

  std::unique_ptr<CTextDataWindow> textWindow_;
  std::mutex handOffMutex_;
  std::deque<ShownFrame> handOff_;
};

}  // namespace replay
