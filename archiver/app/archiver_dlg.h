#pragma once
// CArchiverDlg: the backup program's main window "Vardo Backup", drawn from
// the backup skin (skin/backupSkin.ini beside the program; item 1 is the
// window, every control sits at its item's placement). It shows what the
// recorder holds in the recorded-data tree (the volume view in fast mode,
// the day view in precise mode), copies the ticked volume files or minutes
// into backup folders under the target folder on a worker thread (a
// snapshot of the ticks taken when Start is pressed), and shows the job's
// rows in the status list and the log file. It answers WM_ARCHIVER_QUERY
// (1 idle, 3 during a job) and keeps the same value in the state file for
// the recorder. While a job runs the controls that change the selection are
// disabled, and the program does not end. A scheduler thread looks at the
// schedule twice a minute and starts its scheduled backups on the same
// worker. Escape, F1 and F4 do nothing; a press on a free spot drags it.

#include <QImage>
#include <QPushButton>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "archiver/app/job_rows.h"
#include "archiver/app/record_tree.h"
#include "archiver/app/status_list.h"
#include "archiver/app/system_tray.h"
#include "archiver/backup_engine.h"
#include "archiver/backup_scheduler.h"
#include "archiver/backup_volume_manager.h"
#include "common/gatekeep/user_info.h"
#include "common/shell/shell_window.h"
#include "skinctl/skin_button.h"
#include "skinctl/skin_edit.h"

namespace archiver {

// Control ids of the main window.
enum ArchiverControl : int {
  kIdTree = 1000, kIdStatus = 1039, kIdDefaultPath = 1043, kIdAutoStart = 1044, kIdReload = 1045,
  kIdStart = 1046, kIdStop = 1047, kIdHide = 1048, kIdOpenLog = 1049, kIdBrowser = 1050, kIdBurnCheck = 1051,
  kIdBrowse = 1052, kIdTarget = 1053, kIdPeriod = 1058, kIdExit = 1062, kIdFast = 1063, kIdPrecise = 1064,
  kIdWhole = 1065, kIdLimit = 1066, kIdLimitEdit = 1067, kIdEstimate = 1068, kIdDebug = 1070, kIdBurn = 1075,
};

struct ArchiverOptions {
  bool hidden = false;     // "/A": starts in the notification area only
  std::string grabFile;    // --grab: a picture of the window once it is filled
  // The login a manual backup asks first (the gatekeeper's answers; the
  // record filled on 1); none: the gatekeeper's dialog.
  std::function<int(dvr::gatekeep::USERINFO*)> login;
  // The period dialog's answer; none: the dialog itself, run modally.
  std::function<bool(class CPeriodDlg&)> period;
  // The skin's folder; none: "skin" beside the program.
  std::filesystem::path skinFolder;
  // The system-wide autostart folder (AllUser above 0).
  std::filesystem::path systemAutoStart = "/etc/xdg/autostart";
  // The folders a manual job made, for a CD (the CD check box on); none:
  // the disc writer's dialog.
  std::function<void(const std::vector<std::string>&)> burn;
};

class CArchiverDlg : public shell::CShellDialog {
 public:
  explicit CArchiverDlg(ArchiverOptions options);
  ~CArchiverDlg() override;

  // False when the skin did not load ("Resource Error" was shown).
  bool skinLoaded() const { return skinLoaded_; }
  // Fills the tree and shows the window unless started hidden.
  void StartUp();
  bool JobRunning() const { return running_; }
  // The program's end, refused (with a row) while a job runs.
  bool RequestExit();
  bool fastMode() const { return fastMode_; }

  CRecordTree& tree() { return *tree_; }
  CStatusList& statusList() { return *status_; }
  skinctl::CSkinButton& button(int controlId);
  skinctl::CSkinEdit& targetEdit() { return target_; }
  skinctl::CSkinEdit& limitEdit() { return limit_; }

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void OnTimer(win::UINT id) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void paintEvent(QPaintEvent* event) override;
  // Enter outside the edits is the exit button.
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // archiver_dlg.cpp: the window.
  void LayoutSkin();
  void Connect(int controlId, void (CArchiverDlg::*handler)());
  void AddRow(int kind, const std::string& first, const std::string& second = {});
  // AddRow from a worker thread: queued to the window's thread.
  void PostRow(int kind, const std::string& first, const std::string& second = {});
  void EnableControls(bool enable);
  void SetState(int state);

  // archiver_dlg_buttons.cpp: the buttons besides the jobs.
  void OnHide();
  void OnOpenLog();
  void OnBrowser();
  void OnExit();
  void OnDefaultPath();
  void OnBrowse();
  void OnReload();
  void OnPeriod();
  void OnFast();
  void OnPrecise();
  void OnWhole();
  void OnLimit();
  void OnAutoStart();
  void OnBurnCheck();
  void OnBurn();
  void OnSizeEstimate();

  // archiver_dlg_jobs.cpp: the jobs.
  void OnStart();
  // The login before a manual backup; true for an account with the backup
  // (export) right.
  bool LoggedInToBackUp();
  // The gatekeeper's dialog on the skin's login panel, centred on the window.
  int RunGatekeeper(dvr::gatekeep::USERINFO* user);
  void StartFastJob(const std::string& target);
  void StartPreciseJob(const std::string& target);
  void OnStop();
  // The engines' notices, from the copying thread: each status code a row,
  // a progress row each minute of the saved frames' times, updated while
  // the minute lasts (one such update waits in the queue at a time), and
  // each minute's row ends with the camera of its last frame.
  BackupNotices NoticesOf(CBackupEngine& engine);
  void OnJobStatus(int code);
  void OnJobProgress(const SYSTEMTIME& saved, int camera);
  void ShowUnshownProgress();
  void OnManualEnd(int result, size_t folders, bool limitTooSmall, std::vector<std::string> burn);
  void OnScheduleCheck(const std::vector<tagBACKUP_SCHEDULE>& schedule, std::time_t now);
  void StartScheduledJob(const tagBACKUP_SCHEDULE& entry, bool databaseJob);
  void OnDebugRoutine();
  void OnScheduledEnd(int result);
  void BeginJob(const std::string& first);
  void EndJob();
  void BurnFolders(const std::vector<std::string>& folders);

  ArchiverOptions options_;
  bool skinLoaded_ = false;
  QImage skin_;
  CRecordTree* tree_ = nullptr;
  CStatusList* status_ = nullptr;
  // The push buttons, the check boxes and the radio buttons of the layout.
  std::array<skinctl::CSkinButton, 18> buttons_;
  skinctl::CSkinEdit target_;
  skinctl::CSkinEdit limit_;
  QPushButton* debug_ = nullptr;
  std::unique_ptr<CSystemTray> tray_;
  bool fastMode_ = true;
  bool limitOption_ = false;
  QPoint dragFrom_;
  bool dragging_ = false;
  std::atomic<bool> running_{false};
  std::unique_ptr<CBackupVolumeManager> manager_;
  std::unique_ptr<CBackupEngine> manualEngine_;
  std::unique_ptr<CBackupEngine> scheduleEngine_;
  CProgressRows progress_;
  std::atomic<bool> progressPending_{false};
  // The last saved frame whose progress the copying thread did not post
  // (the window was still busy with the one before); shown when the job ends.
  std::mutex progressMutex_;
  std::optional<std::pair<SYSTEMTIME, int>> unshownProgress_;
  std::time_t lastScheduledStart_ = 0;
  std::thread worker_;
  std::unique_ptr<CBackupScheduler> scheduler_;
};

}  // namespace archiver
