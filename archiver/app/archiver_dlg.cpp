/*
 * Builds the backup window from its skin and runs what is neither a button's action nor a job. The
 * constructor loads the skin first and stops there if that fails, so skinLoaded has to be checked
 * before StartUp. StartUp fills the tree, shows the window unless it starts hidden, and starts the
 * scheduler thread. Rows and schedule checks from other threads are queued to the window's thread,
 * which alone touches the widgets. The exit button, the close message and closing without a tray
 * icon all end in RequestExit, which refuses while a job runs.
 */
#include "archiver/app/archiver_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <ctime>

#include "archiver/app/skin_controls.h"
#include "archiver/backup_settings.h"
#include "archiver/backup_state_file.h"
#include "archiver/job_texts.h"
#include "common/records/backup_state.h"
#include "common/records/program_records.h"
#include "common/shell/window_picture.h"
#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "skinctl/builder_font.h"
#include "skinctl/dialog_items.h"

namespace archiver {
namespace {

enum class Kind { kPush, kCheck, kRadio };

// Ties a control id to the skin item that draws and places it. The caption and the group are used
// for check boxes and radio buttons alone; the two radio pairs carry the groups 1 and 2.
struct LayoutControl {
  int id;
  int item;
  Kind kind;
  const char* caption;
  int group;
};

// In the order of buttons_; captions keep their trailing blanks.
constexpr LayoutControl kLayout[] = {
    {kIdStart, 2, Kind::kPush, "", 0},        {kIdStop, 3, Kind::kPush, "", 0},
    {kIdBrowser, 5, Kind::kPush, "", 0},      {kIdOpenLog, 4, Kind::kPush, "", 0},
    {kIdHide, 6, Kind::kPush, "", 0},         {kIdExit, 7, Kind::kPush, "", 0},
    {kIdBurn, 73, Kind::kPush, "", 0},        {kIdDefaultPath, 12, Kind::kPush, "", 0},
    {kIdBrowse, 13, Kind::kPush, "", 0},      {kIdReload, 14, Kind::kPush, "", 0},
    {kIdPeriod, 15, Kind::kPush, "", 0},      {kIdEstimate, 71, Kind::kPush, "", 0},
    {kIdAutoStart, 9, Kind::kCheck, "Auto Start         ", 0},
    {kIdBurnCheck, 72, Kind::kCheck, "Zapisz pliki kopii na CD          ", 0},
    {kIdFast, 65, Kind::kRadio, "Szybka", 1}, {kIdPrecise, 66, Kind::kRadio, "Dokładna", 1},
    {kIdWhole, 67, Kind::kRadio, "Całość ", 2}, {kIdLimit, 68, Kind::kRadio, "Limit", 2},
};
// The count must equal the size of buttons_ in the header, because that array is indexed by the
// row here; a new row needs both numbers raised.
static_assert(std::size(kLayout) == 18);

// Item numbers of the skin for the parts that have no row in kLayout.
constexpr int kWindowItem = 1, kTreeItem = 8, kTargetItem = 11, kLimitItem = 69;
// The timer's id, not its length; StartUp passes the length separately.
constexpr win::UINT kHideTimer = 1000;

void PlaceEdit(skinctl::CSkinEdit& edit, QWidget* parent, int item, int controlId) {
  edit.Create(SkinPlacement(item), parent, controlId);
  facekit::LogFont font;
  facekit::GetItemFont(item, font);
  edit.SetFont(skinctl::ChooseControlFont(font, false), true);
  edit.show();
}

}  // namespace

CArchiverDlg::CArchiverDlg(ArchiverOptions options)
    : shell::CShellDialog(dvr::records::kArchiverWindowTitle),
      options_(std::move(options)),
      manager_(std::make_unique<CBackupVolumeManager>()),
      manualEngine_(std::make_unique<CBackupEngine>()),
      scheduleEngine_(std::make_unique<CBackupEngine>()) {
  setModal(false);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowTitle(dvr::records::kArchiverWindowTitle);
  const std::filesystem::path skinFolder =
      options_.skinFolder.empty() ? win::ProgramFolder() / "skin" : options_.skinFolder;
  skinLoaded_ = facekit::LoadSkin(skinFolder / "backupSkin.ini") >= 1;
  // On failure the tree, the status list and the tray stay null. The destructor still works,
  // because the manager and both engines were made in the initializer list and the scheduler and
  // worker are tested there.
  if (!skinLoaded_) {
    win::MessageBox("Resource Error", "Backup", win::MB_OK);
    return;
  }
  facekit::ItemCount();
  facekit::IsSkinReady();
  SetJobTextSource([](int number) { return facekit::GetSkinText(number); });
  // A flag of exactly 1 gives a row of kind 1, any other flag kind 0. The rows are posted because
  // the jobs use the manager on the worker thread.
  manager_->SetLogHandler([this](const std::string& text, int flag) {
    if (!text.empty()) PostRow(flag == 1 ? 1 : 0, text);
  });
  LayoutSkin();
  // Installed on the application, the filter sees a key press before the child widget that has the
  // focus.
  qApp->installEventFilter(this);
  manualEngine_->SetNotices(NoticesOf(*manualEngine_));
  scheduleEngine_->SetNotices(NoticesOf(*scheduleEngine_));

  CBackupSettings settings;
  settings.Load();
  // setChecked emits no clicked signal, so these presets run none of the button handlers: the
  // limit edit is disabled by hand, and the autostart entry is not written again.
  button(kIdWhole).setChecked(true);
  limit_.setEnabled(false);
  button(kIdAutoStart).setChecked(settings.autoStart != 0);
  button(kIdFast).setChecked(true);
  std::string path = settings.LastBackupPath();
  std::error_code ec;
  // A remembered folder that no longer exists is replaced in the edit, while the saved setting
  // stays as it is. The error code keeps a failed lookup from throwing.
  if (!std::filesystem::is_directory(win::ToNativePath(path), ec)) path = "C:\\";
  target_.setText(QString::fromStdString(path));

  tray_ = std::make_unique<CSystemTray>(
      this, "Backup",
      [this] {
        showNormal();
        shell::BringToFront(this);
      },
      [this] { OnExit(); });
}

// The stop requests come before the join, which would otherwise last until the copy is finished.
// The join itself is needed because the worker uses this object, and destroying a joinable
// std::thread terminates the program.
CArchiverDlg::~CArchiverDlg() {
  qApp->removeEventFilter(this);
  if (scheduler_) scheduler_->Stop();
  manager_->stop = 1;
  manualEngine_->RequestStop();
  scheduleEngine_->RequestStop();
  if (worker_.joinable()) worker_.join();
}

void CArchiverDlg::LayoutSkin() {
  skin_ = facekit::GetSkinBitmap(kWindowItem);
  setGeometry(SkinPlacement(kWindowItem));
  setFixedSize(SkinPlacement(kWindowItem).size());
  // The dialog is the Qt parent of the tree and of the debug button and deletes them, so the plain
  // pointers need no cleanup.
  tree_ = new CRecordTree(this);
  skinctl::SetControlId(*tree_, kIdTree);
  tree_->setGeometry(SkinPlacement(kTreeItem));
  // Row i of kLayout fills buttons_[i], the pairing button() relies on.
  for (size_t i = 0; i < std::size(kLayout); ++i) {
    const LayoutControl& c = kLayout[i];
    if (c.kind == Kind::kPush) MakePushButton(buttons_[i], this, skin_, c.item, c.id);
    else MakeToggle(buttons_[i], this, skin_, c.item, c.id, QString::fromUtf8(c.caption), c.group);
  }
  PlaceEdit(target_, this, kTargetItem, kIdTarget);
  PlaceEdit(limit_, this, kLimitItem, kIdLimitEdit);
  limit_.setText("640");

  status_ = new CStatusList(CBackupLog::DefaultPath());
  status_->Create(this, skin_);

  debug_ = new QPushButton("Debug Routine", this);
  skinctl::SetControlId(*debug_, kIdDebug);
  debug_->setAutoDefault(false);
  debug_->hide();
  QObject::connect(debug_, &QPushButton::clicked, this, [this] { OnDebugRoutine(); });

  Connect(kIdStart, &CArchiverDlg::OnStart);
  Connect(kIdStop, &CArchiverDlg::OnStop);
  Connect(kIdBrowser, &CArchiverDlg::OnBrowser);
  Connect(kIdOpenLog, &CArchiverDlg::OnOpenLog);
  Connect(kIdHide, &CArchiverDlg::OnHide);
  Connect(kIdExit, &CArchiverDlg::OnExit);
  Connect(kIdBurn, &CArchiverDlg::OnBurn);
  Connect(kIdDefaultPath, &CArchiverDlg::OnDefaultPath);
  Connect(kIdBrowse, &CArchiverDlg::OnBrowse);
  Connect(kIdReload, &CArchiverDlg::OnReload);
  Connect(kIdPeriod, &CArchiverDlg::OnPeriod);
  Connect(kIdEstimate, &CArchiverDlg::OnSizeEstimate);
  Connect(kIdAutoStart, &CArchiverDlg::OnAutoStart);
  Connect(kIdBurnCheck, &CArchiverDlg::OnBurnCheck);
  Connect(kIdFast, &CArchiverDlg::OnFast);
  Connect(kIdPrecise, &CArchiverDlg::OnPrecise);
  Connect(kIdWhole, &CArchiverDlg::OnWhole);
  Connect(kIdLimit, &CArchiverDlg::OnLimit);
}

// The handlers get no checked flag; those of the check boxes read the state from their button,
// which has already changed when clicked arrives.
void CArchiverDlg::Connect(int controlId, void (CArchiverDlg::*handler)()) {
  QObject::connect(&button(controlId), &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
}

// Aborts on an id without a row in kLayout, such as kIdTree, kIdTarget or kIdDebug, so a wrong id
// shows at its first use.
skinctl::CSkinButton& CArchiverDlg::button(int controlId) {
  for (size_t i = 0; i < std::size(kLayout); ++i)
    if (kLayout[i].id == controlId) return buttons_[i];
  std::abort();  // not a control of the layout
}

void CArchiverDlg::StartUp() {
  SetState(dvr::records::kBackupIdle);
  tree_->LoadFromIndexes(true);
  fastMode_ = true;
  if (!options_.hidden) show();
  else SetTimer(kHideTimer, 1000);
  if (!options_.grabFile.empty()) shell::SaveWindowPicture(*this, options_.grabFile);
  // The schedule is read on the scheduler's thread; the check, with a copy,
  // runs here.
  scheduler_ = std::make_unique<CBackupScheduler>(
      [] {
        // A fresh settings object is loaded for each look, so a changed schedule counts without a
        // restart, and nothing is shared with the window's thread.
        CBackupSettings settings;
        settings.Load();
        return settings.schedule();
      },
      [this](std::vector<tagBACKUP_SCHEDULE> schedule, std::time_t now) {
        // The check gets the moment the scheduler took, even if the window is busy and comes to it
        // later.
        QMetaObject::invokeMethod(
            this, [this, schedule = std::move(schedule), now] { OnScheduleCheck(schedule, now); },
            Qt::QueuedConnection);
      });
  scheduler_->Start();
}

// Works once: the first tick after a hidden start ends the timer and hides the window.
void CArchiverDlg::OnTimer(win::UINT id) {
  if (id != kHideTimer) return;
  KillTimer(kHideTimer);
  hide();
}

void CArchiverDlg::AddRow(int kind, const std::string& first, const std::string& second) {
  status_->AddRow(kind, first, second);
}

// The texts are captured by value, as the caller's strings may be gone when the window gets to the
// row. Qt delivers queued calls in order, so one thread's rows keep their sequence.
void CArchiverDlg::PostRow(int kind, const std::string& first, const std::string& second) {
  QMetaObject::invokeMethod(this, [this, kind, first, second] { AddRow(kind, first, second); },
                            Qt::QueuedConnection);
}

// A state file that cannot be written is reported and nothing more; the job goes on.
void CArchiverDlg::SetState(int state) {
  if (!WriteBackupState(state))
    std::fprintf(stderr, "Archiver: cannot write %s\n", BackupStatePath().c_str());
}

// Stop and Hide stay enabled for use during a job. The limit and CD controls stay too, because a
// manual job takes their values when it starts.
void CArchiverDlg::EnableControls(bool enable) {
  // The mode and period controls too: they rebuild or change the tree.
  tree_->setEnabled(enable);
  target_.setEnabled(enable);
  for (int id : {kIdBrowse, kIdDefaultPath, kIdReload, kIdStart, kIdOpenLog, kIdBrowser, kIdAutoStart, kIdExit,
                 kIdFast, kIdPrecise, kIdPeriod})
    button(id).setEnabled(enable);
}

bool CArchiverDlg::RequestExit() {
  if (running_) {
    AddRow(0, "A backup is running: stop it before leaving");
    return false;
  }
  // ExitInstance writes the same state again, which also covers an end that did not come through
  // here.
  SetState(dvr::records::kBackupEnded);
  hide();
  QApplication::quit();
  return true;
}

win::LRESULT CArchiverDlg::OnMessage(const win::Message& message) {
  if (message.message == dvr::records::WM_ARCHIVER_QUERY)
    return running_ ? dvr::records::kBackupWorking : dvr::records::kBackupIdle;
  // The close message skips closeEvent, so it ends the program even where closing the window would
  // hide it to the tray.
  if (message.message == win::WM_CLOSE) {
    RequestExit();
    return 0;
  }
  return shell::CShellDialog::OnMessage(message);
}

void CArchiverDlg::closeEvent(QCloseEvent* event) {
  // Ignored first, so that Qt does not close the window by itself.
  event->ignore();
  // With a tray icon the window goes to the notification area; without one
  // closing it ends the program (when no job runs).
  if (tray_ && tray_->enabled()) hide();
  else RequestExit();
}

void CArchiverDlg::reject() {
  // Escape neither closes nor ends the program.
}

void CArchiverDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kWindowItem, painter, facekit::Look::Normal);
}

void CArchiverDlg::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // With no focus widget the cast gives null, so Enter then counts as outside the edits.
  if (enter && !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
    event->accept();
    OnExit();
    return;
  }
  shell::CShellDialog::keyPressEvent(event);
}

void CArchiverDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // The grip's offset from the window's corner. Pressed at (500, 300) with the window at (420,
  // 250) it is (80, 50), and moving the mouse to (510, 300) puts the window at (430, 250).
  dragFrom_ = event->globalPosition().toPoint() - pos();
}

void CArchiverDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragFrom_);
}

void CArchiverDlg::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

bool CArchiverDlg::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends a key first to its window object, which is no widget, so the type is tested before
  // the cast below.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Modifiers are not looked at: an Alt+F4 that arrives as a key press is swallowed like a plain
  // F4.
  if (key != Qt::Key_Escape && key != Qt::Key_F1 && key != Qt::Key_F4) return false;
  // The window's own keys only: a dialog it opens keeps its Escape.
  return static_cast<QWidget*>(watched)->window() == this;
}

}  // namespace archiver
