#pragma once
// CSifterDlg: the search program's dialog "Motion Sift". The picture pane
// with the drawn areas, the Motion (and, with the text port, TEXT) tab of
// conditions, Search and Stop, the result list and its slider and player,
// Save, Print and BookMark. The search runs on the engine's worker: each
// hit reaches the dialog as a queued row with the picture it showed; the
// dialog's own handlers leave the list alone while a search runs, and the
// dialog does not close then.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/shell/shell_window.h"
#include "sifter/app/cell_tip_list.h"
#include "sifter/app/motion_condition_dlg.h"
#include "sifter/app/picture_pane.h"
#include "sifter/app/sifter_command.h"
#include "sifter/app/text_condition_dlg.h"
#include "sifter/search_engine.h"

namespace sifter::app {

inline constexpr int kFeatureMotion = 2;
inline constexpr int kFeatureText = 4;
inline constexpr int kTabMotion = 1;
inline constexpr int kTabText = 2;

struct SifterDlgSettings {
  SifterOptions command;
  int features = kFeatureMotion;  // 6 with the text port
  int channels = 16;
  // The file a picture is saved to (empty: not saved); default: a file dialog.
  std::function<std::string()> chooseSaveFile;
  // The PDF a print goes to without a printer (empty: print/ of the system
  // folder, named by the time).
  std::filesystem::path printFile;
  // Where devmap.ini and the device-type files are (default: the program's folder).
  std::filesystem::path programFolder;
  // The time "now" is (default: the local time).
  std::function<win::SYSTEMTIME()> clock;
};

// The feature mask of the system folder (ExternalPort) and its channel
// count (BD_CHANNEL, default 16).
int ConfiguredFeatures();
int ConfiguredChannels();

class CExportPlayerDlg;

class CSifterDlg : public shell::CShellDialog {
 public:
  explicit CSifterDlg(SifterDlgSettings settings);
  ~CSifterDlg() override;

  // Search (3): false when nothing started (a message says why).
  bool StartSearch();
  // Stop (4).
  void StopSearch();
  bool searching() const { return searching_; }
  int currentTab() const { return tab_; }
  int hitCount() const { return list_->topLevelItemCount(); }
  // The record offset of a row.
  int64_t RowOffset(int row) const;
  // Shows the row's record in the pane (nothing while searching).
  void ShowRow(int row);
  // Opens the export player on the row (modal).
  void OpenPlayer(int row);
  // Called with the player once it is open (tests drive it from there).
  void SetOnPlayerOpen(std::function<void(CExportPlayerDlg&)> onOpen) { onPlayerOpen_ = std::move(onOpen); }

  // What the dialog started with, for its start line: the database, each
  // panel's camera and range, the picture shown.
  std::string StartSummary() const;

  CSearchEngine& engine() { return engine_; }
  CPicturePane& pane() { return *pane_; }
  CCellTipListCtrl& list() { return *list_; }
  CMotionConditionDlg& motionPanel() { return *motion_; }
  CTextConditionDlg& textPanel() { return *text_; }
  QTabWidget& tabs() { return *tabs_; }
  // Close (and the window's close): refused while a search runs.
  void reject() override;

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void StartUp();
  void FillTabs();
  void OnTabChanged(int index);
  void RebuildColumns();
  bool StartMotionSearch();
  bool StartTextSearch();
  void Say(const std::string& reason);
  void OnHit(int generation, int64_t offset, int camera, const tagSEARCH_FRAME_HEADER& header, QImage picture,
             const std::string& text);
  void OnSearchEnded(int generation);
  void EndSearch();
  void EnableResultControls(bool enable);
  void ShowDisplay();
  void OnPlayButton(bool forward);
  void StopPlay();
  void PlayStepOnce();
  void OnSave();
  void OnPrint();
  void OnBookMark();
  void Say(int text, unsigned icon);

  SifterDlgSettings settings_;
  CSearchEngine engine_;
  bool pictureShown_ = false;
  bool databaseOpen_ = false;
  QSize startPicture_;  // the frame dump's, when one was shown
  bool searching_ = false;
  int generation_ = 0;
  int tab_ = -1;
  bool playForward_ = true;
  QTimer playTimer_;
  QTimer progressTimer_;  // follows the search's progress while it runs
  void ShowProgress();

  CPicturePane* pane_;
  QTabWidget* tabs_;
  CMotionConditionDlg* motion_;
  CTextConditionDlg* text_;
  QPushButton* search_;
  QPushButton* stop_;
  QPushButton* clearArea_;
  CCellTipListCtrl* list_;
  QProgressBar* progress_;
  QSlider* slider_;
  QLabel* sliderValue_;
  QComboBox* skip_;
  QPushButton* rewind_;
  QPushButton* forward_;
  QPushButton* playStop_;
  QPushButton* save_;
  QPushButton* print_;
  QPushButton* bookmark_;
  QPushButton* close_;
  std::function<void(CExportPlayerDlg&)> onPlayerOpen_;
};

}  // namespace sifter::app
