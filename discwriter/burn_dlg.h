#pragma once
// CBurnDlg: the modal burn dialog (template 1000 in dialog units of the
// "System" font, 2 x 2 pixels each). The entry list with ticks, images and
// sizes, the total of the ticked entries, the recorder list and the free
// space, the write checks with their messages, and the burn job on a worker
// thread whose reports come back to the UI thread as queued calls. While a
// job runs the buttons and the recorder list are disabled and the dialog
// refuses to close; it joins the job before it goes.
// Controls carry their template ids as object names ("1010", "4003", ...).

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/records/disc_writer.h"
#include "platform/disc/burn_job.h"
#include "platform/disc/disc_master.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CBurnDlg : public QDialog {
 public:
  explicit CBurnDlg(QWidget* parent);
  ~CBurnDlg() override;

  // The prepared list, read when the dialog opens.
  void SetFileList(const tag_BURN_FILE* list, int count);
  // Opens the dialog (entries, recorders, free space) and runs it modally.
  int RunModal();

  // The dialog's operations, by their template roles.
  void AddEntry(const std::string& path);
  void OnAddFile();
  void OnAddFolder();
  void OnRemove();
  void OnRefresh();
  void OnRecorderChange(int index);
  void OnWriteCD();
  void FillRecorders(int index);
  void UpdateFreeSpace(int index);
  void EnableControls(bool enable);

  bool IsBurning() const { return burning_; }

 protected:
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetUpList();
  void RecomputeTotal();
  void ShowTotal();
  uint64_t GetFreeBytes(int index);
  std::vector<std::string> TickedPaths() const;
  void StartBurn();
  void ShowStatus(int code, int n, int total);
  void BurnEnded(disc::BurnOutcome outcome);

  std::vector<uint64_t> sizes_;  // one per entry, in list order
  disc::CDiscMaster master_;
  int recorder_ = -1;
  QLabel* freeLabel_ = nullptr;       // 4005
  QLabel* totalLabel_ = nullptr;      // 4004
  QProgressBar* progress_ = nullptr;  // 1006
  QLineEdit* cdFolder_ = nullptr;     // 4003
  QLineEdit* status_ = nullptr;       // 1005
  QComboBox* recorders_ = nullptr;    // 1002
  QTreeWidget* entries_ = nullptr;    // 1008
  std::vector<tag_BURN_FILE> prepared_;
  uint64_t total_ = 0;
  uint64_t free_ = 0;
  std::atomic<bool> burning_{false};
  std::thread job_;
};
