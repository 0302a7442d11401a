#pragma once
// CArchiverDlg: the backup program's main window "Vardo Backup". It lists
// what the recorder holds (each recording drive with its volume files;
// a listed drive whose header no longer loads is shown as missing), copies
// the ticked volume files into backup folders under the target folder on a
// worker thread (a snapshot of the ticks taken when Start is pressed), and
// shows the job's rows in the status list and the log file. It answers
// WM_ARCHIVER_QUERY (1 idle, 3 during a job) and keeps the same value in
// the state file for the recorder. While a job runs the controls that
// change the selection are disabled, and the program does not end. A
// scheduler thread looks at the schedule twice a minute and starts its
// scheduled backups (database or volume files) on the same worker.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "archiver/backup_engine.h"
#include "archiver/backup_log.h"
#include "archiver/backup_scheduler.h"
#include "archiver/backup_volume_manager.h"
#include "archiver/status_rows.h"
#include "common/gatekeep/user_info.h"
#include "common/shell/shell_window.h"

namespace archiver {

struct ArchiverOptions {
  bool hidden = false;     // "/A": starts in the notification area only
  std::string grabFile;    // --grab: a picture of the window once it is filled
  // The login a manual backup asks first (the gatekeeper's answers; the
  // record filled on 1); none: the gatekeeper's dialog.
  std::function<int(dvr::gatekeep::USERINFO*)> login;
};

class CArchiverDlg : public shell::CShellDialog {
 public:
  explicit CArchiverDlg(ArchiverOptions options);
  ~CArchiverDlg() override;

  // Fills the tree and shows the window unless started hidden.
  void StartUp();
  bool JobRunning() const { return running_; }
  // The program's end, refused (with a row) while a job runs.
  bool RequestExit();

  // The ticked volume files in recording order and their days.
  std::vector<std::string> TickedVolumes(size_t* days) const;

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FillTree();
  void AddRow(int kind, const std::string& first, const std::string& second = {});
  // AddRow from a worker thread: queued to the window's thread.
  void PostRow(int kind, const std::string& first, const std::string& second = {});
  void OnStart();
  // The login before a manual backup; true for an account with the backup
  // (export) right.
  bool LoggedInToBackUp();
  void OnStop();
  void OnJobEnd(int result, size_t folders, bool limitTooSmall);
  void OnScheduleCheck(const std::vector<tagBACKUP_SCHEDULE>& schedule, std::time_t now);
  void OnScheduledEnd(int result);
  void BeginJob(const std::string& first);
  void EnableControls(bool enable);
  void SetState(int state);

  ArchiverOptions options_;
  QTreeWidget* tree_ = nullptr;
  QTreeWidget* status_ = nullptr;
  QLineEdit* target_ = nullptr;
  QCheckBox* limitOn_ = nullptr;
  QSpinBox* limit_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  CStatusRows rows_;
  CBackupLog log_;
  std::atomic<bool> running_{false};
  std::unique_ptr<CBackupVolumeManager> manager_;
  std::unique_ptr<CBackupEngine> scheduleEngine_;
  std::time_t lastScheduledStart_ = 0;
  std::thread worker_;
  std::unique_ptr<CBackupScheduler> scheduler_;
};

}  // namespace archiver
