/*
 * Plays a camera's recording in a dialog and exports it while playing. The window thread handles
 * the buttons; a worker steps the engine, draws each picture and posts it back as a queued call.
 * Both threads use the same engine without a lock, so the window thread calls StopThread before it
 * steps, starts or ends an export. Speed, picture size and the stop flag are atomics because the
 * worker reads them while it runs. An export is a forward play between StartExport and StopExport.
 */
#include "sifter/app/export_player_dlg.h"

#include <QFileDialog>
#include <QPainter>
#include <QResizeEvent>
#include <chrono>

#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "sifter/app/drawn_picture.h"
#include "sifter/app/skin_strings.h"

namespace sifter::app {
namespace {

constexpr int kMargin = 14;
constexpr QSize kDefaultPicture(320, 240);
// The button opens with the skin's text; once exports start and stop, it changes between these
// two.
constexpr const char* kStartAvi = "Start Avi";
constexpr const char* kStopAvi = "Stop Avi";

QString Text(int number) { return QString::fromStdString(SkinStrings().Get(number)); }

QPushButton* Button(QWidget* parent, const QString& text, const char* name, bool checkable) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  // In a dialog, push buttons are auto-default, so Enter in the folder edit would otherwise press
  // one of them.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

std::filesystem::path ExportSettingsFile() { return win::WindowsDirectory() / "MotionSift.ini"; }

std::string ConfiguredExportFolder() {
  const std::string folder = win::GetPrivateProfileString("GENERAL", "PATH", "c:\\", ExportSettingsFile());
  // A shorter setting, such as "c:", cannot name a drive's root folder, so it is replaced here;
  // the stored value stays as it is.
  return folder.size() >= 3 ? folder : "C:\\";
}

void SaveExportFolder(const std::string& folder) {
  win::WritePrivateProfileString("GENERAL", "PATH", folder, ExportSettingsFile());
}

// Without `sized` the client size is ignored. The picture then covers x 14 to 333 and y 14 to 253,
// the first row starts at 253 + 1 + 8 = 262 and the second at 262 + 24 + 4 = 290. The max calls
// keep widths and heights at 1 or more in a very small window.
PlayerLayout LayOutPlayer(QSize client, bool sized) {
  const int h = kPlayerButtonHeight;
  const QSize picture = sized ? QSize(std::max(1, client.width() - 2 * kMargin),
                                      std::max(1, client.height() - 42 - 2 * h))
                              : kDefaultPicture;
  PlayerLayout l;
  l.picture = QRect(QPoint(kMargin, kMargin), picture);
  const int row1 = l.picture.bottom() + 1 + 8;
  const int w = h + 8;  // a step or play button
  int x = kMargin;
  for (QRect* r : {&l.stepBack, &l.stepForward, &l.playBack, &l.playForward}) {
    *r = QRect(x, row1, w, h);
    x += w;
  }
  l.speedLabel = QRect(x + 4, row1, 2 * w, h);
  // QRect::right() is the last pixel inside, left + width - 1, hence the + 1 and - 1 below. By
  // default it is 333, so the 32 wide speed value starts at 302 and ends flush with the picture.
  const int right = l.picture.right();
  l.speedValue = QRect(right - w + 1, row1, w, h);
  l.speed = QRect(l.speedLabel.right() + 1, row1, std::max(1, l.speedValue.left() - l.speedLabel.right() - 1), h);
  const int row2 = row1 + h + 4;
  l.startAvi = QRect(kMargin, row2, 3 * w, h);
  l.browse = QRect(right - 3 * w + 1, row2, 3 * w, h);
  l.folder = QRect(l.startAvi.right() + 5, row2, std::max(1, l.browse.left() - l.startAvi.right() - 9), h);
  return l;
}

CExportPlayerDlg::CExportPlayerDlg(QWidget* parent, CSearchEngine& engine, bool exportRight, int camera)
    : QDialog(parent), engine_(engine), exportRight_(exportRight) {
  setWindowTitle(kSifterCaption);
  stepBack_ = Button(this, "<", "stepBack", false);
  stepForward_ = Button(this, ">", "stepForward", false);
  playBack_ = Button(this, "<<", "playBack", true);
  playForward_ = Button(this, ">>", "playForward", true);
  startAvi_ = Button(this, Text(kTextStart), "startAvi", true);
  browse_ = Button(this, Text(kTextBrowse), "browse", false);
  folder_ = new QLineEdit(QString::fromStdString(ConfiguredExportFolder()), this);
  folder_->setObjectName("folder");
  speedSlider_ = new QSlider(Qt::Horizontal, this);
  speedSlider_->setObjectName("speed");
  speedSlider_->setRange(1, 10);
  speedSlider_->setPageStep(1);
  // Matches the initial speed_ and the label; no handler is connected yet to copy it.
  speedSlider_->setValue(5);
  speedValue_ = new QLabel("5", this);
  speedValue_->setObjectName("speedValue");
  speedValue_->setAlignment(Qt::AlignCenter);
  speedLabel_ = new QLabel(Text(kTextSpeed), this);
  if (!exportRight_) {
    startAvi_->setEnabled(false);
    browse_->setEnabled(false);
  }

  const PlayerLayout layout = LayOutPlayer({}, false);
  resize(layout.picture.width() + 2 * kMargin, layout.startAvi.bottom() + 1 + kMargin);
  // Sets pictureRect_, which ShowPlayer below needs for the size of the first picture.
  Layout(false);

  // If either call fails, the dialog still exists but opened() stays false, and the picture stays
  // null.
  opened_ = engine_.PreparePlayer() && engine_.SeekToSelection(camera);
  if (opened_)
    ShowPlayer();
  else
    win::MessageBox(SkinStrings().Get(kTextDbFail), kSifterCaption, win::MB_OK | win::MB_ICONWARNING);
  browse_->setFocus();

  connect(stepBack_, &QPushButton::clicked, this, [this] { OnStep(false); });
  connect(stepForward_, &QPushButton::clicked, this, [this] { OnStep(true); });
  connect(playBack_, &QPushButton::clicked, this, [this](bool on) { OnPlay(false, on); });
  connect(playForward_, &QPushButton::clicked, this, [this](bool on) { OnPlay(true, on); });
  connect(startAvi_, &QPushButton::clicked, this, [this](bool on) { OnStartAvi(on); });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(speedSlider_, &QSlider::valueChanged, this, [this](int value) {
    // A click or a key moves the slider without a release.
    if (!speedSlider_->isSliderDown()) {
      speed_ = value;
      speedValue_->setText(QString::number(value));
    }
  });
  // While the handle is dragged the speed stays as it was; the new value takes effect on release.
  connect(speedSlider_, &QSlider::sliderReleased, this, [this] {
    speed_ = speedSlider_->value();
    speedValue_->setText(QString::number(speed_));
    browse_->setFocus();
  });
}

// A std::thread destroyed while joinable ends the program, and the worker uses this object, so it
// is joined first; then an export still open is closed.
CExportPlayerDlg::~CExportPlayerDlg() {
  StopThread();
  if (engine_.exporting()) engine_.StopExport();
}

void CExportPlayerDlg::Layout(bool sized) {
  const PlayerLayout l = LayOutPlayer(size(), sized);
  pictureRect_ = l.picture;
  // Copies for the play thread, which must not read pictureRect_ while the window thread changes
  // it.
  pictureWidth_ = l.picture.width();
  pictureHeight_ = l.picture.height();
  stepBack_->setGeometry(l.stepBack);
  stepForward_->setGeometry(l.stepForward);
  playBack_->setGeometry(l.playBack);
  playForward_->setGeometry(l.playForward);
  speedLabel_->setGeometry(l.speedLabel);
  speedSlider_->setGeometry(l.speed);
  speedValue_->setGeometry(l.speedValue);
  startAvi_->setGeometry(l.startAvi);
  folder_->setGeometry(l.folder);
  browse_->setGeometry(l.browse);
  update();
}

void CExportPlayerDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The first resize event has no valid old size and keeps the default picture; later ones fit the
  // picture to the window.
  Layout(event->oldSize().isValid());
}

void CExportPlayerDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::black);
  // An outline drawn with a one pixel pen reaches one pixel past the rectangle's right and bottom,
  // so moving just the left and top edges out frames the picture on all four sides.
  painter.drawRect(pictureRect_.adjusted(-1, -1, 0, 0));
  if (!picture_.isNull()) painter.drawImage(pictureRect_, picture_);
}

// Reads the engine on the window thread, so no play thread may be running: the constructor has not
// started one and OnStep has stopped it.
void CExportPlayerDlg::ShowPlayer() {
  picture_ = DrawnPlayer(engine_, pictureRect_.size());
  update();
}

void CExportPlayerDlg::OnStep(bool forward) {
  StopThread();
  playBack_->setChecked(false);
  playForward_->setChecked(false);
  const bool stepped = forward ? engine_.StepNext(-1) : engine_.StepPrevious(-1);
  if (stepped) ShowPlayer();
}

// Pressing the active button again arrives with `pressed` false and just stops. Unchecking the
// opposite button does not emit clicked, so this is not entered a second time.
void CExportPlayerDlg::OnPlay(bool forward, bool pressed) {
  StopThread();
  if (!pressed) return;
  (forward ? playBack_ : playForward_)->setChecked(false);
  StartThread(forward);
}

// The previous worker must have been joined: assigning to a joinable std::thread ends the program.
// The flag is cleared before the thread starts, or the loop could end at once.
void CExportPlayerDlg::StartThread(bool forward) {
  stop_ = false;
  const int run = ++run_;
  worker_ = std::thread([this, forward, run] {
    engine_.ResetPacing();
    while (!stop_) {
      const bool stepped = forward ? engine_.StepNext(speed_) : engine_.StepPrevious(speed_);
      if (!stepped) {
        // Queued to the window thread because a thread cannot join itself. Until OnThreadEnd joins
        // it, playing() stays true.
        QMetaObject::invokeMethod(this, [this, forward, run] { OnThreadEnd(forward, run); }, Qt::QueuedConnection);
        return;
      }
      // Drawn here, so the window thread receives a finished image and does not touch the engine
      // during play.
      QImage picture = DrawnPlayer(engine_, QSize(pictureWidth_, pictureHeight_));
      QMetaObject::invokeMethod(
          this, [this, picture] {
            picture_ = picture;
            update();
          },
          Qt::QueuedConnection);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

// Waits for the step in progress to finish, as the flag is tested between steps. Does no harm when
// no thread was started.
void CExportPlayerDlg::StopThread() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void CExportPlayerDlg::OnThreadEnd(bool forward, int run) {
  // A play that was stopped (and maybe followed by another) meanwhile is done with.
  if (run != run_ || !worker_.joinable()) return;
  StopThread();
  // When an export reaches the end of the range, it is finished just as if the button had been
  // released.
  if (engine_.exporting() || startAvi_->isChecked()) {
    startAvi_->setChecked(false);
    StopExportRun();
    return;
  }
  (forward ? playForward_ : playBack_)->setChecked(false);
}

void CExportPlayerDlg::EnableSteps(bool enable) {
  for (QPushButton* b : {stepBack_, stepForward_, playBack_, playForward_, browse_}) b->setEnabled(enable);
}

void CExportPlayerDlg::OnStartAvi(bool pressed) {
  if (!exportRight_) {
    startAvi_->setChecked(false);
    win::MessageBox(SkinStrings().Get(kTextNoRight), kSifterCaption, win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  if (!pressed) {
    StopExportRun();
    return;
  }
  StopThread();
  playBack_->setChecked(false);
  playForward_->setChecked(false);
  // On failure the button springs back and play stays stopped, with the other buttons still
  // enabled.
  if (!engine_.StartExport(win::ToNativePath(folder_->text().toStdString()))) {
    startAvi_->setChecked(false);
    return;
  }
  // A step or play click would stop the worker in the middle of the export. Start Avi stays
  // enabled, since it now ends the run.
  EnableSteps(false);
  startAvi_->setText(kStopAvi);
  StartThread(true);
}

// The thread goes first, because it may still be stepping the engine into the file that StopExport
// closes.
void CExportPlayerDlg::StopExportRun() {
  StopThread();
  startAvi_->setText(kStartAvi);
  EnableSteps(true);
  // EnableSteps also covers Browse, which stays off without the export right.
  if (!exportRight_) browse_->setEnabled(false);
  engine_.StopExport();
}

void CExportPlayerDlg::OnBrowse() {
  const QString folder = QFileDialog::getExistingDirectory(this, "Select a backup folder ",
                                                           QString::fromStdString(win::DriveRoot('c').string()),
                                                           QFileDialog::ShowDirsOnly);
  if (!folder.isEmpty()) folder_->setText(folder);
}

// Accepting and rejecting both pass through here, so the folder is kept however the dialog is
// closed, and a running export is completed before the window goes.
void CExportPlayerDlg::done(int result) {
  SaveExportFolder(folder_->text().toStdString());
  StopThread();
  if (engine_.exporting() || startAvi_->isChecked()) {
    startAvi_->setChecked(false);
    StopExportRun();
  }
  QDialog::done(result);
}

}  // namespace sifter::app
