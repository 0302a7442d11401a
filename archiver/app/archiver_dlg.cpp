#include "archiver/app/archiver_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>

#include "archiver/backup_settings.h"
#include "archiver/backup_state_file.h"
#include "archiver/fast_job.h"
#include "archiver/schedule_check.h"
#include "archiver/scheduled_database_job.h"
#include "archiver/scheduled_volume_job.h"
#include "common/gatekeep/dialog/gatekeep_dialog.h"
#include "common/gatekeep/gatekeep_login.h"
#include "common/records/backup_state.h"
#include "common/records/program_records.h"
#include "common/shell/window_picture.h"
#include "platform/recstore/db_disk_reader.h"
#include "platform/recstore/volume_info.h"
#include "platform/win/systime.h"

namespace archiver {
namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

CArchiverDlg::CArchiverDlg(ArchiverOptions options)
    : shell::CShellDialog(dvr::records::kArchiverWindowTitle),
      options_(std::move(options)),
      log_(CBackupLog::DefaultPath()) {
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderLabels({"Recorded", "From", "To"});
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(tree_, 3);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Target folder", this), 0, 0);
  target_ = new QLineEdit(this);
  grid->addWidget(target_, 0, 1, 1, 3);
  limitOn_ = new QCheckBox("Folder limit (MB)", this);
  limit_ = new QSpinBox(this);
  limit_->setRange(0, 1 << 30);
  limit_->setValue(640);
  grid->addWidget(limitOn_, 1, 0);
  grid->addWidget(limit_, 1, 1);
  start_ = new QPushButton("Start", this);
  stop_ = new QPushButton("Stop", this);
  grid->addWidget(start_, 1, 2);
  grid->addWidget(stop_, 1, 3);
  layout->addLayout(grid);

  status_ = new QTreeWidget(this);
  status_->setHeaderLabels({"Status", "Kamera"});
  status_->setRootIsDecorated(false);
  status_->setColumnWidth(0, 380);
  layout->addWidget(status_, 2);
  resize(640, 560);

  CBackupSettings settings;
  settings.Load();
  target_->setText(QString::fromStdString(settings.LastBackupPath()));
  QObject::connect(start_, &QPushButton::clicked, this, [this] { OnStart(); });
  QObject::connect(stop_, &QPushButton::clicked, this, [this] { OnStop(); });

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_DriveHDIcon), this);
    tray_->setToolTip(dvr::records::kArchiverWindowTitle);
    auto* menu = new QMenu(this);
    QObject::connect(menu->addAction("Open"), &QAction::triggered, this, [this] { shell::BringToFront(this); });
    QObject::connect(menu->addAction("Exit"), &QAction::triggered, this, [this] { RequestExit(); });
    tray_->setContextMenu(menu);
    QObject::connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::DoubleClick) shell::BringToFront(this);
    });
    tray_->show();
  }
}

CArchiverDlg::~CArchiverDlg() {
  if (scheduler_) scheduler_->Stop();
  if (manager_) manager_->stop = 1;
  if (scheduleEngine_) scheduleEngine_->RequestStop();
  if (worker_.joinable()) worker_.join();
}

void CArchiverDlg::StartUp() {
  SetState(dvr::records::kBackupIdle);
  FillTree();
  if (!options_.hidden) show();
  if (!options_.grabFile.empty()) shell::SaveWindowPicture(*this, options_.grabFile);
  // The schedule is read on the scheduler's thread; the check, with a copy,
  // runs here.
  scheduler_ = std::make_unique<CBackupScheduler>(
      [] {
        CBackupSettings settings;
        settings.Load();
        return settings.schedule();
      },
      [this](std::vector<tagBACKUP_SCHEDULE> schedule, std::time_t now) {
        QMetaObject::invokeMethod(
            this, [this, schedule = std::move(schedule), now] { OnScheduleCheck(schedule, now); },
            Qt::QueuedConnection);
      });
  scheduler_->Start();
}

void CArchiverDlg::BeginJob(const std::string& first) {
  if (worker_.joinable()) worker_.join();
  running_ = true;
  SetState(dvr::records::kBackupWorking);
  EnableControls(false);
  AddRow(3, first, first);
}

void CArchiverDlg::OnScheduleCheck(const std::vector<tagBACKUP_SCHEDULE>& schedule, std::time_t now) {
  const int due = DueScheduleEntry(schedule, now, &lastScheduledStart_, running_);
  if (due < 0) return;
  tagBACKUP_SCHEDULE entry = schedule[size_t(due)];
  BeginJob("Scheduled backup start");
  scheduleEngine_ = std::make_unique<CBackupEngine>();
  manager_ = std::make_unique<CBackupVolumeManager>();
  worker_ = std::thread([this, entry]() mutable {
    CBackupSettings settings;
    settings.Load();
    ScheduledJobHooks hooks;
    hooks.row = [this](int kind, const std::string& first, const std::string& second) {
      PostRow(kind, first, second);
    };
    manager_->SetLogHandler([this](const std::string& text, int flag) { PostRow(flag == 1 ? 1 : 0, text); });
    const int result = entry.method == kMethodDatabase
                           ? RunScheduledDatabaseJob(entry, settings, *scheduleEngine_, hooks)
                           : RunScheduledVolumeJob(entry, settings, *manager_, hooks);
    QMetaObject::invokeMethod(this, [this, result] { OnScheduledEnd(result); }, Qt::QueuedConnection);
  });
}

void CArchiverDlg::OnScheduledEnd(int result) {
  if (worker_.joinable()) worker_.join();
  AddRow(0, "Scheduled backup end (" + std::to_string(result) + ")");
  running_ = false;
  SetState(dvr::records::kBackupIdle);
  EnableControls(true);
  CBackupSettings settings;
  settings.Load();
  if (settings.AfterBackupShowUp()) shell::BringToFront(this);
}

void CArchiverDlg::FillTree() {
  tree_->clear();
  recstore::CDBDiskReader disks;
  disks.Load();
  std::vector<QTreeWidgetItem*> drives;
  for (int i = 0; i < disks.GetDiskCount(); ++i) {
    auto* item = new QTreeWidgetItem(tree_, {QString("%1:").arg(QChar(disks.GetDisk(i)->GetDriveLetter()))});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    item->setExpanded(true);
    drives.push_back(item);
  }
  for (char letter : disks.GetMissingDrives()) {
    auto* item = new QTreeWidgetItem(tree_, {QString("%1: (missing)").arg(QChar(letter))});
    item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
  recstore::CDBVolumeInfo info;
  int disk = 0;
  unsigned long volume = 0;
  char path[recstore::kMaxPath] = {};
  if (!info.OpenDataBase() || !info.MoveFirstVolume(SYSTEMTIME{}, &disk, &volume, path)) return;
  do {
    recstore::tagM4DATAHEADER h{};
    if (!info.GetCurrentVolumeInfo(disk, volume, &h) || h.lastFrame.wYear == 0 ||
        disk >= int(drives.size()))
      continue;
    auto* item = new QTreeWidgetItem(drives[size_t(disk)],
                                     {QString::fromStdString(recstore::VolumeFileName(uint32_t(volume))),
                                      QString::fromStdString(CBackupSettings::FormatTime(h.firstFrame)),
                                      QString::fromStdString(CBackupSettings::FormatTime(h.lastFrame))});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, kPathRole, QString::fromLatin1(path));
  } while (info.MoveNextVolume(disk, volume, &disk, &volume, path) == 1);
}

std::vector<std::string> CArchiverDlg::TickedVolumes(size_t* days) const {
  // The tree lists each drive's volumes in recording order; the walk over
  // the disks gives the order across drives, kept in the paths' order here.
  std::vector<std::string> volumes;
  recstore::CDBVolumeInfo info;
  int disk = 0;
  unsigned long volume = 0;
  char path[recstore::kMaxPath] = {};
  std::vector<std::string> ticked;
  QTreeWidgetItemIterator it(tree_);
  for (; *it; ++it)
    if ((*it)->checkState(0) == Qt::Checked && !(*it)->data(0, kPathRole).isNull())
      ticked.push_back((*it)->data(0, kPathRole).toString().toStdString());
  if (info.OpenDataBase() && info.MoveFirstVolume(SYSTEMTIME{}, &disk, &volume, path)) {
    do {
      if (std::find(ticked.begin(), ticked.end(), std::string(path)) != ticked.end())
        volumes.push_back(path);
    } while (info.MoveNextVolume(disk, volume, &disk, &volume, path) == 1);
  }
  std::vector<std::string> dayFiles;
  for (const std::string& v : volumes) {
    std::vector<std::string> list;
    CBackupVolumeManager::ListDayIndexFiles(v, list);
    for (const std::string& d : list)
      if (std::find(dayFiles.begin(), dayFiles.end(), d) == dayFiles.end()) dayFiles.push_back(d);
  }
  if (days) *days = dayFiles.size();
  return volumes;
}

void CArchiverDlg::AddRow(int kind, const std::string& first, const std::string& second) {
  if (const auto logged = rows_.Add(kind, first, second)) log_.Write(*logged, std::time(nullptr));
  status_->clear();
  for (const StatusRow& row : rows_.rows())
    new QTreeWidgetItem(status_, {QString::fromStdString(row.status), QString::fromStdString(row.camera)});
  if (status_->topLevelItemCount() > 0) {
    QTreeWidgetItem* last = status_->topLevelItem(status_->topLevelItemCount() - 1);
    status_->setCurrentItem(last);
    status_->scrollToItem(last);
  }
}

void CArchiverDlg::PostRow(int kind, const std::string& first, const std::string& second) {
  QMetaObject::invokeMethod(this, [this, kind, first, second] { AddRow(kind, first, second); },
                            Qt::QueuedConnection);
}

void CArchiverDlg::SetState(int state) {
  if (!WriteBackupState(state))
    std::fprintf(stderr, "Archiver: cannot write %s\n", BackupStatePath().c_str());
}

void CArchiverDlg::EnableControls(bool enable) {
  for (QWidget* w : std::initializer_list<QWidget*>{tree_, target_, limitOn_, limit_, start_})
    w->setEnabled(enable);
}

bool CArchiverDlg::LoggedInToBackUp() {
  dvr::gatekeep::USERINFO user{};
  const int result = options_.login ? options_.login(&user)
                                    : dvr::gatekeep::CGatekeepEx(this).DoModal(&user);
  if (result == dvr::gatekeep::kLoginCancelled) return false;
  if (!dvr::gatekeep::MayBackUp(user)) {
    AddRow(0, "This account may not run backups");
    return false;
  }
  return true;
}

void CArchiverDlg::OnStart() {
  if (running_ || !LoggedInToBackUp()) return;
  FastJobInput input;
  input.target = target_->text().trimmed().toStdString();
  if (input.target.empty()) {
    AddRow(0, "No target folder");
    return;
  }
  input.volumes = TickedVolumes(&input.dayCount);
  if (limitOn_->isChecked()) input.limitMB = uint64_t(limit_->value());
  if (input.volumes.empty()) {
    AddRow(0, "No volume file ticked");
    return;
  }
  CBackupSettings settings;
  settings.Load();
  settings.SaveLastBackupPath(input.target);
  BeginJob("Backup start");
  manager_ = std::make_unique<CBackupVolumeManager>();
  manager_->SetLogHandler([this](const std::string& text, int flag) { PostRow(flag == 1 ? 1 : 0, text); });
  worker_ = std::thread([this, input] {
    const FastJobResult r = RunFastJob(input, *manager_, [] {
      return CBackupSettings::FormatStamp(win::GetLocalTime());
    });
    QMetaObject::invokeMethod(
        this, [this, r] { OnJobEnd(r.result, r.madeFolders.size(), r.limitTooSmall); },
        Qt::QueuedConnection);
  });
}

void CArchiverDlg::OnStop() {
  if (running_) AddRow(0, "Stopping.Please wait");
  if (manager_) manager_->stop = 1;
  if (scheduleEngine_) scheduleEngine_->RequestStop();
}

void CArchiverDlg::OnJobEnd(int result, size_t folders, bool limitTooSmall) {
  if (worker_.joinable()) worker_.join();
  if (limitTooSmall) AddRow(0, "The folder limit must be 300 MB or more");
  else if (result == kVolumesTargetFull) AddRow(0, "No space can be freed on the target");
  else if (result == kVolumesFailed) AddRow(0, "Volume copy error");
  AddRow(0, "Backup end: " + std::to_string(folders) + " folder(s)");
  running_ = false;
  SetState(dvr::records::kBackupIdle);
  EnableControls(true);
}

bool CArchiverDlg::RequestExit() {
  if (running_) {
    AddRow(0, "A backup is running: stop it before leaving");
    return false;
  }
  SetState(dvr::records::kBackupEnded);
  hide();
  QApplication::quit();
  return true;
}

win::LRESULT CArchiverDlg::OnMessage(const win::Message& message) {
  if (message.message == dvr::records::WM_ARCHIVER_QUERY)
    return running_ ? dvr::records::kBackupWorking : dvr::records::kBackupIdle;
  if (message.message == win::WM_CLOSE) {
    RequestExit();
    return 0;
  }
  return shell::CShellDialog::OnMessage(message);
}

void CArchiverDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  // With a tray icon the window goes to the notification area; without one
  // closing it ends the program (when no job runs).
  if (tray_ && tray_->isVisible()) hide();
  else RequestExit();
}

void CArchiverDlg::reject() {
  // Escape neither closes nor ends the program.
}

}  // namespace archiver
