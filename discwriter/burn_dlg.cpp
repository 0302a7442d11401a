// CBurnDlg: the template's controls, opening and closing, the header band,
// the swallowed keys, and the recorder list with its free space.
#include "discwriter/burn_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <cstring>

#include "discwriter/burn_header.h"

namespace {

// Dialog units of the "System" font (8 x 16 base units): 2 x 2 pixels.
QRect Dlu(int x, int y, int w, int h) { return {x * 2, y * 2, w * 2, h * 2}; }

// The id becomes the object name, by which EnableControls finds the buttons again. Returning the
// widget in its own type lets a call both create it and store it in a member.
template <typename Widget>
Widget* Place(Widget* widget, const char* id, QRect place) {
  widget->setObjectName(id);
  widget->setGeometry(place);
  return widget;
}

QLabel* Sunken(QWidget* parent, const char* id, QRect place) {
  auto* label = Place(new QLabel(parent), id, place);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Waits with the busy cursor for the scope.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs its restore. The destructor does that
  // on early returns too, such as the one in FillRecorders when the disc master does not open.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CBurnDlg::CBurnDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Orvane CD BURNING TOOL");
  setModal(true);
  // The dialog's 333 x 276 units become a fixed 666 x 552 pixels.
  setFixedSize(Dlu(0, 0, 333, 276).size());
  BuildControls();
  // The filter sits on the application because key events go to the control that has the focus,
  // not to the dialog itself.
  qApp->installEventFilter(this);
}

CBurnDlg::~CBurnDlg() {
  qApp->removeEventFilter(this);
  // A std::thread destroyed while joinable ends the program. The join blocks until the job has
  // returned, so the members the job uses outlive it.
  if (job_.joinable()) job_.join();
}

void CBurnDlg::BuildControls() {
  auto* close = Place(new QPushButton("Zamknij", this), "1", Dlu(280, 254, 50, 14));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  Place(new QGroupBox(this), "1001", Dlu(6, 34, 265, 24));
  Place(new QLabel("Napęd", this), "", Dlu(12, 43, 38, 9));
  recorders_ = Place(new QComboBox(this), "1002", Dlu(53, 42, 214, 12));
  // Connected before the list is filled, which is why FillRecorders has to block the signals of
  // the box.
  connect(recorders_, &QComboBox::currentIndexChanged, this, &CBurnDlg::OnRecorderChange);
  Place(new QGroupBox(this), "1004", Dlu(6, 56, 266, 144));
  entries_ = Place(new QTreeWidget(this), "1008", Dlu(11, 64, 256, 120));
  // The total follows the ticks however they change (mouse or keyboard).
  connect(entries_, &QTreeWidget::itemChanged, this, [this] { RecomputeTotal(); });
  const struct {
    const char* id;
    const char* text;
    QRect place;
    void (CBurnDlg::*handler)();
  } buttons[] = {
      {"4000", "Dodaj plik", Dlu(280, 134, 50, 14), &CBurnDlg::OnAddFile},
      {"4002", "Dodaj folder", Dlu(280, 151, 50, 14), &CBurnDlg::OnAddFolder},
      {"4001", "Usuń", Dlu(280, 168, 50, 14), &CBurnDlg::OnRemove},
      {"4006", "Odśwież", Dlu(280, 202, 50, 15), &CBurnDlg::OnRefresh},
      {"1010", "Zapisz na CD", Dlu(280, 229, 50, 15), &CBurnDlg::OnWriteCD},
  };
  for (const auto& b : buttons) {
    auto* button = Place(new QPushButton(QString::fromUtf8(b.text), this), b.id, b.place);
    // Inside a dialog push buttons are auto-default unless told otherwise. Turning it off leaves
    // "Zamknij" as the one default button.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, b.handler);
  }
  Place(new QLabel("Całkowity rozmiar", this), "", Dlu(10, 186, 71, 9));
  totalLabel_ = Sunken(this, "4004", Dlu(186, 187, 81, 11));
  Place(new QGroupBox(this), "", Dlu(5, 198, 267, 23));
  Place(new QLabel("Wolne miejsce na CD", this), "", Dlu(10, 207, 80, 10));
  freeLabel_ = Sunken(this, "4005", Dlu(186, 206, 81, 12));
  Place(new QGroupBox(this), "", Dlu(5, 218, 267, 28));
  Place(new QLabel("Folder na CD", this), "", Dlu(13, 230, 56, 10));
  cdFolder_ = Place(new QLineEdit(this), "4003", Dlu(80, 229, 186, 12));
  status_ = Place(new QLineEdit(this), "1005", Dlu(5, 249, 267, 9));
  status_->setReadOnly(true);
  status_->setFrame(false);
  // The status line is an edit field made to look like a label: read only, without a frame, and
  // with the window's own background colour.
  QPalette grey = status_->palette();
  grey.setColor(QPalette::Base, grey.color(QPalette::Window));
  status_->setPalette(grey);
  progress_ = Place(new QProgressBar(this), "1006", Dlu(5, 260, 267, 9));
  progress_->setRange(0, disc::kProgressMax);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  // The boxes are frames behind the controls they hold.
  for (QGroupBox* box : findChildren<QGroupBox*>()) box->lower();
}

// The records are copied, so the caller's array need not outlive the call. A negative count is
// taken as 0 and leaves the list empty, and a second call replaces the first.
void CBurnDlg::SetFileList(const tag_BURN_FILE* list, int count) {
  prepared_.assign(list, list + std::max(count, 0));
}

// The columns are set up before entries are added. FillRecorders selects recorder 0 without a
// signal, so the free space has to be read by a call of its own. Once the dialog has closed, the
// prepared records are dropped so that a later run does not add them again.
int CBurnDlg::RunModal() {
  SetUpList();
  // A path may fill its whole array without a terminator, so the length is bounded by the array
  // size.
  for (const tag_BURN_FILE& record : prepared_)
    AddEntry(std::string(record.path, strnlen(record.path, sizeof record.path)));
  FillRecorders(0);
  UpdateFreeSpace(0);
  const int result = exec();
  prepared_.clear();
  return result;
}

// QDialog's accept and reject both end here, so this one check covers the close button as well as
// any other way of closing.
void CBurnDlg::done(int result) {
  // A running job still uses the dialog: it closes once the job has ended.
  if (burning_) return;
  QDialog::done(result);
}

void CBurnDlg::closeEvent(QCloseEvent* event) {
  if (burning_)
    event->ignore();
  else
    QDialog::closeEvent(event);
}

void CBurnDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  CBurnHeader().Draw(painter, *this);
}

bool CBurnDlg::eventFilter(QObject* watched, QEvent* event) {
  // Enter and Escape neither close the dialog nor press a button.
  if (event->type() == QEvent::KeyPress) {
    // The application-wide filter sees the keys of all windows. isAncestorOf holds only for
    // widgets within the same window, so the file and folder choosers opened from here still get
    // their Enter and Escape. Objects that are not widgets give a null pointer and pass through.
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && widget &&
        (widget == this || isAncestorOf(widget)))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CBurnDlg::FillRecorders(int index) {
  WaitCursor wait;
  if (!master_.Open()) return;
  const int count = master_.EnumRecorders();
  // Adding the first item and setting the index would each signal a change. OnRecorderChange would
  // then open and close the disc master in the middle of this listing.
  const QSignalBlocker quiet(recorders_);
  for (int i = 0; i < count; ++i) {
    std::string name;
    if (master_.GetRecorderName(i, &name)) recorders_->addItem(QString::fromStdString(name));
  }
  recorders_->setCurrentIndex(index);
  // Remembering the index makes OnRecorderChange ignore a repeated selection of the same recorder.
  recorder_ = index;
  master_.Close();
}

void CBurnDlg::UpdateFreeSpace(int index) {
  WaitCursor wait;
  free_ = GetFreeBytes(index);
  // One MB is 1048576 bytes here, so 734003200 bytes show as 700.000 MB.
  freeLabel_->setText(QString::asprintf("%7.3f MB", static_cast<double>(free_) / 1048576.0));
}

// The result is 0 when the disc master does not open, when there is no recorder, or when the
// Joliet format is not offered. Once opened, the master is closed again before the return, so the
// next call can open it afresh.
uint64_t CBurnDlg::GetFreeBytes(int index) {
  if (!master_.Open()) return 0;
  uint64_t blocks = 0;
  if (master_.GetRecorderCount() >= 1 && master_.HasFormat(disc::kFormatJoliet))
    master_.GetTotalBlocks(&blocks, index);
  master_.Close();
  return blocks * disc::kBlockBytes;
}

// Only a real change of recorder leads to a new reading of the disc, since that opens the drive
// and shows the busy cursor.
void CBurnDlg::OnRecorderChange(int index) {
  if (index == recorder_) return;
  UpdateFreeSpace(index);
  recorder_ = index;
}

// Goes past the check in OnRecorderChange, so the same recorder is read again, for example after
// another disc was put in.
void CBurnDlg::OnRefresh() { UpdateFreeSpace(recorders_->currentIndex()); }

// The close button, id "1", is not in the list: it stays enabled during a job, and done() ignores
// its click.
void CBurnDlg::EnableControls(bool enable) {
  for (const char* id : {"1010", "4006", "4001", "4002", "4000"})
    if (auto* button = findChild<QPushButton*>(id)) button->setEnabled(enable);
  // The recorder list shares the disc master with a running job.
  recorders_->setEnabled(enable);
}
