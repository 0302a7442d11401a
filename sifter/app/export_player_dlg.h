#pragma once
// CExportPlayerDlg: the player a double-clicked result opens. It goes on
// from that result in its camera's recording: "<" and ">" step one frame,
// "<<" and ">>" play back or on at the speed of the slider (1..10) on a
// play thread, and "Start Avi" plays on into an MP4 file in the folder of
// the edit, which "Stop Avi" (or the end of the searched range, or the
// window's close) turns into a clip package. The thread only steps the
// engine and posts the pictures; it is stopped and joined before any other
// step, before an export starts or ends and before the window goes.

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "sifter/search_engine.h"

namespace sifter::app {

// The folder the export player starts with: PATH of section GENERAL in
// MotionSift.ini of the Windows folder ("c:\" by default); a setting
// shorter than 3 characters shows "C:\".
std::string ConfiguredExportFolder();
void SaveExportFolder(const std::string& folder);
std::filesystem::path ExportSettingsFile();

// Where the controls go for a client area (the picture, then a row of
// step and play buttons with the speed, then Start Avi, the folder and
// Browse).
struct PlayerLayout {
  QRect picture, stepBack, stepForward, playBack, playForward, speedLabel, speed, speedValue, startAvi, folder,
      browse;
};
// `sized`: after a size change (else the default 320 x 240 picture).
PlayerLayout LayOutPlayer(QSize client, bool sized);
inline constexpr int kPlayerButtonHeight = 24;

class CExportPlayerDlg : public QDialog {
 public:
  // The engine's player goes to the frame the display shows (the selected
  // result) in the camera's recording.
  CExportPlayerDlg(QWidget* parent, CSearchEngine& engine, bool exportRight, int camera);
  ~CExportPlayerDlg() override;

  bool opened() const { return opened_; }
  bool playing() const { return worker_.joinable(); }
  bool exporting() const { return engine_.exporting(); }
  const QImage& picture() const { return picture_; }
  int speed() const { return speed_; }
  // The picture's place and the window as painted.
  QRect pictureRect() const { return pictureRect_; }

  QPushButton& stepBack() { return *stepBack_; }
  QPushButton& stepForward() { return *stepForward_; }
  QPushButton& playBack() { return *playBack_; }
  QPushButton& playForward() { return *playForward_; }
  QPushButton& startAvi() { return *startAvi_; }
  QLineEdit& folder() { return *folder_; }
  QSlider& speedSlider() { return *speedSlider_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void Layout(bool sized);
  void OnStep(bool forward);
  void OnPlay(bool forward, bool pressed);
  void OnStartAvi(bool pressed);
  void OnBrowse();
  void StartThread(bool forward);
  void StopThread();
  void StopExportRun();
  void OnThreadEnd(bool forward, int run);
  void ShowPlayer();
  void EnableSteps(bool enable);

  CSearchEngine& engine_;
  bool exportRight_;
  bool opened_ = false;
  std::atomic<int> speed_{5};
  std::atomic<bool> stop_{true};
  // The picture's size, which the play thread draws at.
  std::atomic<int> pictureWidth_{320}, pictureHeight_{240};
  std::thread worker_;
  int run_ = 0;  // the play thread's number, counted on the window's thread
  QImage picture_;
  QRect pictureRect_;

  QPushButton* stepBack_;
  QPushButton* stepForward_;
  QPushButton* playBack_;
  QPushButton* playForward_;
  QPushButton* startAvi_;
  QPushButton* browse_;
  QLineEdit* folder_;
  QSlider* speedSlider_;
  QLabel* speedValue_;
  QLabel* speedLabel_;
};

}  // namespace sifter::app
