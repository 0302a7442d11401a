/*
 * Runs the search dialog: it builds the controls, starts motion or text searches in the engine,
 * lists the hits and replays, saves, prints or bookmarks them. The engine reports hits and the end
 * of a search through callbacks, which queue calls to OnHit and OnSearchEnded so that widgets are
 * touched only on the dialog's thread. Each search has a generation number, and calls queued for
 * an older one are ignored. While searching_ is set, the rows, the tabs and closing are locked;
 * EndSearch releases them, both after a normal end and after Stop.
 */
#include "sifter/app/sifter_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "common/bookmarks/search_bookmarks.h"
#include "common/config/config_file.h"
#include "common/records/program_records.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/winmsg.h"
#include "sifter/app/drawn_picture.h"
#include "sifter/app/export_player_dlg.h"
#include "sifter/app/frame_dump.h"
#include "sifter/app/search_rules.h"
#include "sifter/app/skin_strings.h"
#include "sifter/still_printer.h"

namespace sifter::app {
namespace {

// Both sides are even, so the pane keeps this size. StartUp gives the engine the same size, and
// the areas drawn on the pane go into a search unscaled.
constexpr QSize kPaneSize(352, 240);
constexpr const char* kRecorderWindow = "DVR";

QString Text(int number) { return QString::fromStdString(SkinStrings().Get(number)); }

QPushButton* Button(QWidget* parent, const QString& text, const char* name, bool checkable = false) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  // Push buttons in a dialog are auto-default otherwise, and Enter could then press one of them.
  button->setAutoDefault(false);
  return button;
}

QString RowTime(const tagSEARCH_FRAME_HEADER& header) {
  const win::SYSTEMTIME& t = header.time;
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                           t.wSecond);
}

std::filesystem::path DefaultPrintFile() {
  const std::filesystem::path folder = win::SystemRoot() / "print";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // The stamp gives each print its own name, down to the second. A folder that cannot be created
  // is not reported here.
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  return folder / ("Motion Sift Print " + stamp.toStdString() + ".pdf");
}

// The save dialog's file; a name typed without an ending takes the chosen type's.
std::string ChooseStillFile(QWidget* parent) {
  QString type;
  QString file = QFileDialog::getSaveFileName(parent, {}, {}, "JPEG (*.jpg);;Bitmap (*.bmp)", &type);
  // The filter picked in the dialog decides: "hit" saved as Bitmap becomes "hit.bmp". A cancelled
  // dialog leaves the name empty, which OnSave takes as nothing to save.
  if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += type.startsWith("Bitmap") ? ".bmp" : ".jpg";
  return file.toStdString();
}

void NotifyRecorder() { win::PostMessage(kRecorderWindow, dvr::records::WM_SEARCH_NOTICE, 0, 0); }

}  // namespace

// The motion feature is always there; the text feature is added only when an external port is
// configured.
int ConfiguredFeatures() {
  return dvr::config::ConfigFile().Int("SYSTEM", "ExternalPort", 0) != 0 ? kFeatureMotion | kFeatureText
                                                                          : kFeatureMotion;
}

int ConfiguredChannels() { return dvr::config::ConfigFile().Int("SYSTEM", "BD_CHANNEL", 16); }

CSifterDlg::CSifterDlg(SifterDlgSettings settings)
    : shell::CShellDialog(kSifterCaption), settings_(std::move(settings)) {
  // Set before StartUp, which asks the clock for the start time. A clock given in the settings is
  // kept.
  if (!settings_.clock) settings_.clock = [] { return win::GetLocalTime(); };
  BuildControls();
  StartUp();
}

CSifterDlg::~CSifterDlg() {
  playTimer_.stop();
  progressTimer_.stop();
  // The worker's callbacks use this dialog and its engine, so the search has to stop before the
  // members are destroyed.
  engine_.StopSearch();
}

void CSifterDlg::BuildControls() {
  setWindowTitle(kSifterCaption);
  pane_ = new CPicturePane(kPaneSize, this);
  pane_->setObjectName("pane");

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  motion_ = new CMotionConditionDlg(this);
  motion_->setObjectName("motionPanel");
  // The text panel takes the folder in its constructor, so the default has to be in place by now.
  if (settings_.programFolder.empty()) settings_.programFolder = win::ProgramFolder();
  text_ = new CTextConditionDlg(settings_.programFolder, this);
  text_->setObjectName("textPanel");

  search_ = Button(this, Text(kTextSearch), "search");
  stop_ = Button(this, Text(kTextStop), "stopSearch");
  clearArea_ = Button(this, Text(kTextClearArea), "clearArea");
  list_ = new CCellTipListCtrl(this);
  list_->setObjectName("results");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progress");
  progress_->setTextVisible(false);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("slider");
  slider_->setRange(0, 0);
  sliderValue_ = new QLabel("0", this);
  sliderValue_->setObjectName("sliderValue");
  skip_ = new QComboBox(this);
  skip_->setObjectName("skip");
  // The count is stored as item data as well; PlayStepOnce reads the data and not the text.
  for (int i = 0; i <= 10; ++i) skip_->addItem(QString::number(i), i);
  rewind_ = Button(this, "<<", "rewind", true);
  forward_ = Button(this, ">>", "forward", true);
  playStop_ = Button(this, "[]", "playStop");
  save_ = Button(this, Text(kTextSave), "save");
  print_ = Button(this, Text(kTextPrint), "print");
  bookmark_ = Button(this, Text(kTextBookMark), "bookmark");
  close_ = Button(this, Text(kTextClose), "close");

  auto* conditions = new QVBoxLayout;
  conditions->addWidget(tabs_, 1);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(search_);
  searchRow->addWidget(stop_);
  searchRow->addWidget(clearArea_);
  conditions->addLayout(searchRow);
  auto* top = new QHBoxLayout;
  top->addWidget(pane_, 0, Qt::AlignTop);
  top->addLayout(conditions, 1);

  auto* playRow = new QHBoxLayout;
  playRow->addWidget(new QLabel(Text(kTextPlay), this));
  playRow->addWidget(rewind_);
  playRow->addWidget(playStop_);
  playRow->addWidget(forward_);
  playRow->addWidget(slider_, 1);
  playRow->addWidget(sliderValue_);
  playRow->addWidget(new QLabel(Text(kTextSkipFrame), this));
  playRow->addWidget(skip_);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(save_);
  buttonRow->addWidget(print_);
  buttonRow->addWidget(bookmark_);
  buttonRow->addStretch(1);
  buttonRow->addWidget(close_);

  auto* whole = new QVBoxLayout(this);
  whole->addLayout(top);
  whole->addWidget(list_, 1);
  whole->addWidget(progress_);
  whole->addLayout(playRow);
  whole->addLayout(buttonRow);
  resize(760, 560);

  connect(search_, &QPushButton::clicked, this, [this] { StartSearch(); });
  connect(stop_, &QPushButton::clicked, this, [this] { StopSearch(); });
  connect(clearArea_, &QPushButton::clicked, this, [this] { pane_->ClearAreas(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (searching_) return;
    const int row = list_->indexOfTopLevelItem(item);
    // Setting the value only moves the handle. The slider shows a row on release alone, so the row
    // is shown explicitly below.
    slider_->setValue(row);
    ShowRow(row);
  });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Covers moves with the arrow keys. The item is null when the list is cleared.
    if (!searching_ && item) ShowRow(list_->indexOfTopLevelItem(item));
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (!searching_) OpenPlayer(list_->indexOfTopLevelItem(item));
  });
  // No record is read while the handle is being dragged, only once it is let go.
  connect(slider_, &QSlider::sliderReleased, this, [this] { ShowRow(slider_->value()); });
  connect(rewind_, &QPushButton::clicked, this, [this] { OnPlayButton(false); });
  connect(forward_, &QPushButton::clicked, this, [this] { OnPlayButton(true); });
  connect(playStop_, &QPushButton::clicked, this, [this] { StopPlay(); });
  connect(&playTimer_, &QTimer::timeout, this, [this] { PlayStepOnce(); });
  connect(&progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
  connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(print_, &QPushButton::clicked, this, [this] { OnPrint(); });
  connect(bookmark_, &QPushButton::clicked, this, [this] { OnBookMark(); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
}

// Opens the database, shows the start picture if there is one and fills both panels. A database
// that fails to open is reported, but the dialog still comes up.
void CSifterDlg::StartUp() {
  const SifterOptions& command = settings_.command;
  const StartTime start = StartTimeOf(command.date, settings_.clock());
  // Only "/p" with a folder searches a backup; otherwise Init gets a null pointer and the system's
  // own database is meant.
  const bool backup = command.startMode == 1 && !command.backupFolder.empty();
  databaseOpen_ =
      engine_.Init(pane_->width(), pane_->height(), backup ? command.backupFolder.c_str() : nullptr) == 1;
  if (!databaseOpen_) Say(kTextImageDbFail, win::MB_ICONWARNING);
  if (start.withTime) {
    if (const std::optional<FrameDump> dump = ReadFrameDump(FrameDumpPath());
        dump && engine_.display().Prepare(dump->header, dump->data.data())) {
      // Kept for StartSummary, which reports the size of the decoded picture and not that of the
      // pane.
      startPicture_ = QSize(engine_.display().width(), engine_.display().height());
      pane_->SetPicture(DrawnDisplay(engine_, pane_->size()));
    }
    pictureShown_ = true;
  }
  const int camera = StartCameraOf(command.startCamera, settings_.channels);
  const std::vector<int> cameras = AllowedCameras(command.cameraMask, settings_.channels);
  motion_->Fill(start.time, cameras, camera);
  text_->Fill(start.time, cameras, camera);
  FillTabs();
  // There are no rows to play, save or print until a first search has ended.
  EnableResultControls(false);
  stop_->setEnabled(false);
  NotifyRecorder();
  if (command.startMode == 2 && settings_.channels == 32) win::SetProcessAffinity(0, 2);
}

// Builds the one-line state that InitInstance prints, such as: database of the system open, Motion
// CAM 1 from ... to ..., no picture. The range is read back from the panels, so the line shows
// what a search would use.
std::string CSifterDlg::StartSummary() const {
  const auto stamp = [](const win::SYSTEMTIME& t) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond, t.wMilliseconds)
        .toStdString();
  };
  // Generic because the two panels are different classes that both offer GetRange and GetCamera.
  const auto panel = [&](const char* name, const auto& p) {
    win::SYSTEMTIME from{}, to{};
    p.GetRange(from, to);
    const std::optional<int> camera = p.GetCamera();
    return std::string(name) + " " + (camera ? "CAM " + std::to_string(*camera + 1) : std::string("no camera")) +
           " from " + stamp(from) + " to " + stamp(to);
  };
  const SifterOptions& command = settings_.command;
  std::string line = "database ";
  const bool backup = command.startMode == 1 && !command.backupFolder.empty();
  line += backup ? "\"" + command.backupFolder + "\"" : "of the system";
  line += databaseOpen_ ? " open" : " not open";
  line += ", " + panel("Motion", *motion_);
  if (settings_.features & kFeatureText) line += ", " + panel("TEXT", *text_);
  // A default QSize counts as empty, so this also holds when no frame dump was read.
  line += startPicture_.isEmpty() ? ", no picture"
                                  : ", picture " + std::to_string(startPicture_.width()) + " x " +
                                        std::to_string(startPicture_.height());
  return line;
}

void CSifterDlg::FillTabs() {
  if (settings_.features & kFeatureMotion) {
    const int index = tabs_->addTab(motion_, Text(kTextMotion));
    // The kind of tab is stored with it because its index depends on the features: with text
    // alone, index 0 is the text tab.
    tabs_->tabBar()->setTabData(index, kTabMotion);
  } else {
    motion_->hide();
  }
  if (settings_.features & kFeatureText) {
    const int index = tabs_->addTab(text_, Text(kTextTextTab));
    tabs_->tabBar()->setTabData(index, kTabText);
  } else {
    text_->hide();
  }
  tabs_->setCurrentIndex(0);
  // Adding the first tab already emits currentChanged, before its data is set, and
  // setCurrentIndex(0) is then silent. This call reads the tab again with the data in place.
  OnTabChanged(tabs_->currentIndex());
}

void CSifterDlg::OnTabChanged(int index) {
  // The index is -1 when neither feature is on; StartSearch then starts nothing.
  tab_ = index < 0 ? -1 : tabs_->tabBar()->tabData(index).toInt();
  pane_->SetDrawingAllowed(tab_ == kTabMotion && !searching_);
  RebuildColumns();
}

void CSifterDlg::RebuildColumns() {
  // The rows go first, since they were made for the columns of the other tab.
  list_->DeleteAllItems();
  QStringList columns{Text(kTextNo), Text(kTextDateTime), Text(kTextCamera)};
  if (tab_ == kTabText) columns << QString::fromStdString(SkinStrings().Get(kTextTextTab, "Text"));
  list_->setColumnCount(static_cast<int>(columns.size()));
  list_->setHeaderLabels(columns);
  const int widths[] = {30, 130, 30, 200};
  // The loop follows the column count, so the fourth width counts only on the text tab.
  for (int c = 0; c < columns.size(); ++c) list_->setColumnWidth(c, widths[c] + 16);
  list_->header()->setDefaultAlignment(Qt::AlignCenter);
  slider_->setRange(0, 0);
}

// Starts the search of the current tab and locks the dialog for its duration. Returns false when a
// search is running, the input is refused or the engine does not start; the controls then stay
// usable, but the old rows are already gone.
bool CSifterDlg::StartSearch() {
  if (searching_) return false;
  StopPlay();
  list_->DeleteAllItems();
  slider_->setRange(0, 0);
  bool started = false;
  if (tab_ == kTabMotion) started = StartMotionSearch();
  if (tab_ == kTabText) started = StartTextSearch();
  if (!started) return false;
  // The callbacks were given generation_ + 1 before the start. Their calls are queued and cannot
  // run before this function returns to the event loop, so by then the numbers match.
  ++generation_;
  searching_ = true;
  pictureShown_ = true;
  EnableResultControls(false);
  search_->setEnabled(false);
  clearArea_->setEnabled(false);
  stop_->setEnabled(true);
  pane_->SetDrawingAllowed(false);
  // Changing the tab would rebuild the columns and delete the rows while hits are still coming in.
  tabs_->tabBar()->setEnabled(false);
  ShowProgress();
  progressTimer_.start(100);
  return true;
}

// Checks the panel's values, then hands the search to the engine. On a refusal the user has
// already been told why, here or through the engine's reason.
bool CSifterDlg::StartMotionSearch() {
  MotionSearch search;
  motion_->GetRange(search.start, search.end);
  // An empty edit reads as 0 and passes; "150" is refused.
  const int sensitivity = ReadPercent(motion_->sensitivityText());
  if (!PercentValid(sensitivity)) {
    Say(kTextRateInvalid, win::MB_ICONWARNING);
    motion_->FocusSensitivity();
    return false;
  }
  const std::optional<int> camera = motion_->GetCamera();
  if (!SearchRangeValid(search.start, search.end, settings_.clock(), camera.has_value())) {
    Say(kTextOutOfRange, win::MB_ICONWARNING);
    return false;
  }
  // Safe to dereference: SearchRangeValid has refused a missing camera.
  search.camera = *camera;
  search.sensitivity = sensitivity;
  search.rate = ReadPercent(motion_->rateText());
  // QRect's right and bottom are the last pixels inside, so a drag from (10, 20) to (50, 60) is
  // passed on as 10, 20, 50, 60. With no areas drawn the list stays empty.
  for (const QRect& area : pane_->areas())
    search.areas.push_back({area.left(), area.top(), area.right(), area.bottom()});
  const int generation = generation_ + 1;
  // Copied here so that the worker need not ask a widget for its size.
  const QSize paneSize = pane_->size();
  std::string reason;
  const bool started = engine_.StartMotionSearch(
      search,
      [this, generation, paneSize](int64_t offset, int hitCamera, const tagSEARCH_FRAME_HEADER& header) {
        // On the worker: the display decoder holds the hit's picture now.
        QImage picture = DrawnDisplay(engine_, paneSize);
        // Moves the hit to the dialog's thread. The values are captured by copy because the
        // callback's arguments may be gone by the time the call runs.
        QMetaObject::invokeMethod(
            this, [this, generation, offset, hitCamera, header, picture] {
              OnHit(generation, offset, hitCamera, header, picture, {});
            },
            Qt::QueuedConnection);
      },
      [this, generation](int) {
        QMetaObject::invokeMethod(this, [this, generation] { OnSearchEnded(generation); }, Qt::QueuedConnection);
      },
      &reason);
  if (!started) Say(reason);
  return started;
}

// Like StartMotionSearch, but the conditions first become a database query. The hits also carry
// their text, and the end callback's state is used.
bool CSifterDlg::StartTextSearch() {
  TextSearch search;
  text_->GetRange(search.start, search.end);
  const std::optional<int> camera = text_->GetCamera();
  if (!SearchRangeValid(search.start, search.end, settings_.clock(), camera.has_value())) {
    Say(kTextOutOfRange, win::MB_ICONWARNING);
    return false;
  }
  search.deviceType = text_->GetDeviceType();
  search.deviceFolder = text_->deviceFolder();
  recordkit::CRecordKitExt kit(search.deviceFolder);
  // Fills the connection and the query of `search` from the panel's rows; without a usable query
  // the engine is never asked.
  if (!BuildQuery(kit, search.deviceType, *camera, search.start, search.end, text_->Rows(), search.connection,
                  search.query)) {
    Say(kTextNoQuery, win::MB_ICONWARNING);
    return false;
  }
  const int generation = generation_ + 1;
  const QSize paneSize = pane_->size();
  std::string reason;
  const bool started = engine_.StartTextSearch(
      search,
      [this, generation, paneSize](int64_t offset, int hitCamera, const tagSEARCH_FRAME_HEADER& header,
                                   const std::string& text) {
        QImage picture = DrawnDisplay(engine_, paneSize);
        QMetaObject::invokeMethod(
            this, [this, generation, offset, hitCamera, header, picture, text] {
              OnHit(generation, offset, hitCamera, header, picture, text);
            },
            Qt::QueuedConnection);
      },
      [this, generation](int state) {
        QMetaObject::invokeMethod(
            this, [this, generation, state] {
              // A search that was stopped or replaced stays silent here, as its failure no longer
              // matters to the user.
              if (generation == generation_ && searching_ && state == kStateNoRecordset)
                Say(kTextRecordsetFail, win::MB_ICONWARNING);
              OnSearchEnded(generation);
            },
            Qt::QueuedConnection);
      },
      &reason);
  if (!started) Say(reason);
  return started;
}

void CSifterDlg::OnHit(int generation, int64_t offset, int camera, const tagSEARCH_FRAME_HEADER& header,
                       QImage picture, const std::string& text) {
  // Only the generation is checked, not searching_: StopSearch clears that flag and then still
  // lets the last queued rows in.
  if (generation != generation_) return;
  pane_->SetPicture(std::move(picture));
  // The count before adding is the new row's index; the number shown is one higher.
  const int row = list_->topLevelItemCount();
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::number(row + 1));
  item->setText(1, RowTime(header));
  item->setText(2, QString::number(camera + 1));
  for (int c = 0; c < 3; ++c) item->setTextAlignment(c, Qt::AlignCenter);
  if (list_->columnCount() > 3 && !text.empty()) {
    item->setText(3, QString::fromStdString(text));
    list_->SetCellTip(row, 3, text);
  }
  // The offset ties the row to its stored record. RowOffset and OnBookMark read it back from here.
  item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(offset));
  list_->addTopLevelItem(item);
}

void CSifterDlg::OnSearchEnded(int generation) {
  // Drops the notice of an older search and of one that StopSearch has already finished.
  if (generation != generation_ || !searching_) return;
  // Queued calls arrive in order, so the rows are all listed by now. The wait comes before
  // ShowDisplay draws from the engine on this thread.
  engine_.WaitForEnd();
  EndSearch();
  ShowDisplay();
  // Comes last because the message box blocks, and the controls should be usable again by then.
  Say(kTextSearchComplete, win::MB_ICONINFORMATION);
}

void CSifterDlg::StopSearch() {
  if (!searching_) return;
  engine_.StopSearch();
  // The rows the worker queued before it stopped come in now; its end
  // notice, if queued, is then ignored.
  searching_ = false;
  // Delivers only the queued calls meant for this dialog. It has to come before EndSearch, which
  // counts the rows to set the slider.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  EndSearch();
}

// The common way out of a search. It unlocks what StartSearch locked and fits the slider to the
// rows.
void CSifterDlg::EndSearch() {
  searching_ = false;
  const int hits = list_->topLevelItemCount();
  EnableResultControls(true);
  search_->setEnabled(true);
  clearArea_->setEnabled(true);
  stop_->setEnabled(false);
  pane_->SetDrawingAllowed(tab_ == kTabMotion);
  tabs_->tabBar()->setEnabled(true);
  progressTimer_.stop();
  // The timer may have missed the last stretch, so the final position is drawn once more.
  ShowProgress();
  // Five hits give the range 0 to 4 with the handle at 4, the newest row; no hits give 0 to 0.
  slider_->setRange(0, hits > 0 ? hits - 1 : 0);
  slider_->setValue(hits > 0 ? hits - 1 : 0);
}

void CSifterDlg::ShowProgress() {
  // A QProgressBar with the range 0 to 0 shows a busy animation, so the maximum is at least 1.
  progress_->setRange(0, std::max(1, engine_.progressRange()));
  progress_->setValue(engine_.progressPosition());
}

void CSifterDlg::EnableResultControls(bool enable) {
  for (QWidget* w : {static_cast<QWidget*>(rewind_), static_cast<QWidget*>(forward_),
                     static_cast<QWidget*>(playStop_), static_cast<QWidget*>(slider_),
                     static_cast<QWidget*>(skip_)})
    w->setEnabled(enable);
  // Save and Print need the export right as well, so the end of a search cannot enable them
  // without it.
  save_->setEnabled(enable && settings_.command.exportRight);
  print_->setEnabled(enable && settings_.command.exportRight);
}

void CSifterDlg::ShowDisplay() { pane_->SetPicture(DrawnDisplay(engine_, pane_->size())); }

// Gives -1 for a row that does not exist, including any row of an empty list.
int64_t CSifterDlg::RowOffset(int row) const {
  const QTreeWidgetItem* item = list_->topLevelItem(row);
  return item ? item->data(0, Qt::UserRole).toLongLong() : -1;
}

void CSifterDlg::ShowRow(int row) {
  // During a search the worker uses the display decoder, so no row may be shown then.
  if (searching_ || row < 0 || row >= list_->topLevelItemCount()) return;
  // If the record cannot be read, the previous picture stays on the pane.
  if (engine_.ShowRecord(RowOffset(row))) ShowDisplay();
  sliderValue_->setText(QString::number(row));
}

void CSifterDlg::OnPlayButton(bool forward) {
  QPushButton* pressed = forward ? forward_ : rewind_;
  // Read before StopPlay, which unchecks both buttons. Qt has toggled the button by now, so a
  // second press finds it up and only stops the play.
  const bool down = pressed->isChecked();
  StopPlay();
  if (!down) return;
  pressed->setChecked(true);
  playForward_ = forward;
  // The steps run on this thread, so in practice the pace is set by how long a picture takes to
  // show.
  playTimer_.start(1);
}

void CSifterDlg::StopPlay() {
  playTimer_.stop();
  rewind_->setChecked(false);
  forward_->setChecked(false);
}

// The slider holds the play position. With 6 hits and skip 1, play from row 0 shows 2, 4 and 5 and
// then stops.
void CSifterDlg::PlayStepOnce() {
  bool ended = false;
  const int row = PlayStep(slider_->value(), list_->topLevelItemCount(), skip_->currentData().toInt(),
                           playForward_, &ended);
  slider_->setValue(row);
  ShowRow(row);
  if (ended) StopPlay();
}

void CSifterDlg::OpenPlayer(int row) {
  const std::optional<tagRESULT_RECORD> head = engine_.results().ReadHead(RowOffset(row));
  // A row whose record cannot be read opens no player.
  if (!head) return;
  // The player works on the same engine, so the play in this dialog must not go on behind it.
  StopPlay();
  ShowRow(row);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CExportPlayerDlg player(this, engine_, settings_.command.exportRight, static_cast<int>(head->frame.camera));
  QApplication::restoreOverrideCursor();
  if (onPlayerOpen_)
    QMetaObject::invokeMethod(&player, [this, &player] { onPlayerOpen_(player); }, Qt::QueuedConnection);
  player.exec();
}

void CSifterDlg::OnSave() {
  // The button is disabled without the right; the test here also covers calls that do not come
  // from the button.
  if (!settings_.command.exportRight) {
    Say(kTextNoRight, win::MB_ICONWARNING);
    return;
  }
  if (hitCount() == 0) return;
  const std::string file = settings_.chooseSaveFile ? settings_.chooseSaveFile() : ChooseStillFile(this);
  if (!file.empty() && engine_.SaveStill(file)) Say(kTextSaveOk, win::MB_ICONINFORMATION);
}

void CSifterDlg::OnPrint() {
  if (!settings_.command.exportRight) {
    Say(kTextNoRight, win::MB_ICONWARNING);
    return;
  }
  if (hitCount() == 0) return;
  QPrinter printer;
  const std::filesystem::path pdf = settings_.printFile.empty() ? DefaultPrintFile() : settings_.printFile;
  // Without a printer the output goes to the PDF file and no print dialog is shown.
  if (!UsePdfWhenNoPrinter(printer, pdf)) {
    QPrintDialog choose(&printer, this);
    if (choose.exec() != QDialog::Accepted) return;
  }
  engine_.PrintStill(printer);
}

void CSifterDlg::OnBookMark() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // The bookmark button is not among those EnableResultControls switches, so a running search is
  // tested here.
  if (searching_ || selected.isEmpty()) return;
  if (win::MessageBox(SkinStrings().Get(kTextAskBookmark), kSifterCaption, win::MB_YESNO | win::MB_ICONQUESTION) !=
      win::IDYES)
    return;
  int added = 0;
  for (const QTreeWidgetItem* item : selected) {
    std::string folder;
    dvr::bookmarks::tagBOOKMARK record{};
    // A row that fails at any step is skipped and the others go on.
    if (!engine_.ReadRecord(item->data(0, Qt::UserRole).toLongLong(), folder, record)) continue;
    dvr::bookmarks::CBookmarkFile file;
    // The file is loaded and saved again for each row, since rows may belong to different folders.
    // Two rows of one folder both stay, because the second load sees the first one's save.
    if (!file.Load(win::ToNativePath(folder))) continue;
    file.Add(record);
    if (file.Save()) ++added;
  }
  if (added > 0) Say(kTextBookmarkAdded, win::MB_ICONINFORMATION);
}

void CSifterDlg::Say(int text, unsigned icon) {
  win::MessageBox(SkinStrings().Get(text), kSifterCaption, win::MB_OK | icon);
}

void CSifterDlg::Say(const std::string& reason) {
  // The engine's reasons are the defaults of skin texts: shown in the skin's words.
  for (const int text : {kTextRangeOver, kTextNoQuery, kTextTextDbFail, kTextRecordsetFail}) {
    if (reason == DefaultText(text)) {
      Say(text, win::MB_ICONWARNING);
      return;
    }
  }
  // Any other reason is shown just as the engine gave it.
  win::MessageBox(reason, kSifterCaption, win::MB_OK | win::MB_ICONWARNING);
}

win::LRESULT CSifterDlg::OnMessage(const win::Message& message) {
  return shell::CShellDialog::OnMessage(message);
}

void CSifterDlg::closeEvent(QCloseEvent* event) {
  // The window cannot be closed during a search; the user has to stop it first.
  if (searching_) {
    event->ignore();
    return;
  }
  shell::CShellDialog::closeEvent(event);
}

void CSifterDlg::reject() {
  // The Close button ends here without a closeEvent of its own, so the same rule is applied again.
  if (searching_) return;
  StopPlay();
  shell::CShellDialog::reject();
}

void CSifterDlg::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool inEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
  // These keys end here: Escape would otherwise close the dialog, and Enter typed in an edit must
  // not act on it. Enter elsewhere, and Pause or Break without Ctrl, go on to the base class.
  if (key == Qt::Key_Escape || key == Qt::Key_F1 ||
      ((key == Qt::Key_Pause || key == Qt::Key_Cancel) && (event->modifiers() & Qt::ControlModifier)) ||
      ((key == Qt::Key_Return || key == Qt::Key_Enter) && inEdit)) {
    event->accept();
    return;
  }
  shell::CShellDialog::keyPressEvent(event);
}

}  // namespace sifter::app
