#pragma once
// CEventPlayerDlg: the clip window "Clip Window". One screen, a date and a
// time picker, the camera list, Go, the step and play buttons and the speed
// list. It takes a jump from its command line and, while it runs, from
// another program by WM_COPYDATA (a 16-character jump text; longer records
// are cut to 16). Every use of the engine runs on the clip player's thread;
// frames and the player's reports come back to this window's thread queued
// (of frames only the newest waiting one).

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/records/program_arguments.h"
#include "common/shell/shell_window.h"
#include "eventplayer/camera_rights.h"
#include "eventplayer/clip_player.h"
#include "eventplayer/event_play_engine.h"
#include "eventplayer/screen_grid.h"

namespace eventplayer {

inline constexpr const char* kWindowTitle = "Clip Window";
inline constexpr const char* kTextNoRight = "You have no authority to view the camera";
inline constexpr const char* kTextNoImage = "Can't find Image";

struct EventPlayerOptions {
  dvr::records::ReplayCommand command;
  bool handOver = false;           // "1" alone: a jump without a text
  std::filesystem::path grabFile;  // saved after every jump (empty: none)
};

class CEventPlayerDlg : public shell::CShellDialog {
 public:
  explicit CEventPlayerDlg(EventPlayerOptions options);
  ~CEventPlayerDlg() override;

  // Opens the recordings, loads the user's rights and makes the start jump.
  void StartUp();

  bool IsOpen() const { return engine_.IsOpen(); }
  int channelCount() const { return channels_; }
  const CameraRights& rights() const { return rights_; }
  CClipPlayer& player() { return *player_; }
  CScreenGrid& grid() { return grid_; }
  QDateEdit& datePicker() const { return *date_; }
  QTimeEdit& timePicker() const { return *time_; }
  QComboBox& cameraList() const { return *cameras_; }
  QComboBox& speedList() const { return *speeds_; }
  QPushButton& goButton() const { return *go_; }
  QPushButton& stepForwardButton() const { return *stepForward_; }
  QPushButton& stepBackwardButton() const { return *stepBackward_; }
  QPushButton& playForwardButton() const { return *playForward_; }
  QPushButton& playBackwardButton() const { return *playBackward_; }
  // Saves a picture of the window; false when it cannot be written.
  bool Grab(const std::filesystem::path& file);
  void ShowAbout();
  // Ends play and closes the window.
  void reject() override;

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static int OnEngineFrame(void* user, const recstore::tagSAVEPARAM* header, const uint8_t* picture,
                           const recstore::tagTEXT_HEADER* textHeader, const char* text, int width,
                           int height, const recstore::tagDB_DATA_POS* position);
  // On the window's thread: shows the frame waiting in pending_.
  void TakeFrame();
  void CreateControls();
  void Layout();
  void OnReport(const PlayerReport& report);
  void OnGo();
  void OnPlayClicked(QPushButton* button, PlayState direction);
  void ReleasePlayButtons();
  void MakeTopmost();

  EventPlayerOptions options_;
  int channels_;
  CameraRights rights_;
  CEventPlayEngine engine_;
  CScreenGrid grid_;
  QFrame* picture_ = nullptr;
  QDateEdit* date_ = nullptr;
  QTimeEdit* time_ = nullptr;
  QComboBox* cameras_ = nullptr;
  QPushButton* go_ = nullptr;
  QPushButton* stepBackward_ = nullptr;
  QPushButton* stepForward_ = nullptr;
  QPushButton* playForward_ = nullptr;
  QPushButton* playBackward_ = nullptr;
  QComboBox* speeds_ = nullptr;
  QLabel* speedLabel_ = nullptr;
  QFrame* buttonGroup_ = nullptr;  // 1012
  QFrame* pickerGroup_ = nullptr;  // 1011
  std::optional<recstore::tagSAVEPARAM> shown_;
  // The newest frame not yet shown: a frame the window had no time for is
  // replaced by the next, so frames never pile up behind a slow window.
  std::mutex pendingMutex_;
  std::optional<ClipFrame> pending_;
  // Last: ended and joined before the engine and the screens go.
  std::unique_ptr<CClipPlayer> player_;
};

}  // namespace eventplayer
