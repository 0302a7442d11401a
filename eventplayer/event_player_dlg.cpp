/*
 * Builds the clip window, turns its input into requests to the clip player and brings the results
 * back. The start jump, messages and buttons end in player calls; the engine's callback, on the
 * player's thread, leaves a frame in pending_ and posts TakeFrame, and the player's reports are
 * posted to OnReport. pending_ crosses the threads under pendingMutex_, while the widgets, the
 * grid and shown_ are used on the window's thread. StartUp belongs between construction and the
 * modal loop, as it opens the recordings and hands the player its rights.
 */
#include "eventplayer/event_player_dlg.h"

#include <QDialogButtonBox>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "common/config/user_store.h"
#include "common/shell/headless.h"
#include "common/shell/window_picture.h"
#include "eventplayer/play_speed.h"
#include "platform/win/message_box.h"

namespace eventplayer {
namespace {

constexpr int kMargin = 10;
// Room for the two groups of kGroupHeight that Layout stacks under the picture; change them
// together.
constexpr int kControlsHeight = 100;
constexpr int kGroupHeight = 50;
constexpr int kButtonSide = 30;

// The camera is the list index, counted from 0, so the entry CAM1 gives camera 0.
JumpTime JumpOf(const QDate& date, const QTime& time, int camera) {
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), camera};
}

}  // namespace

CEventPlayerDlg::CEventPlayerDlg(EventPlayerOptions options)
    : shell::CShellDialog(kWindowTitle),
      options_(std::move(options)),
      channels_(dvr::config::ReadChannelCount(dvr::config::ConfigFile())) {
  engine_.SetFrameCallback(this, &CEventPlayerDlg::OnEngineFrame);
  player_ = std::make_unique<CClipPlayer>(engine_, [this](const PlayerReport& report) {
    // The report is captured by copy, because the reference is no longer valid when the queued
    // call runs.
    QMetaObject::invokeMethod(this, [this, report] { OnReport(report); }, Qt::QueuedConnection);
  });
  // Needs player_ to exist already, since it sets the start speed on it.
  CreateControls();
  resize(720, 520);
}

// Joins the player's thread while every member its callbacks use is still there.
CEventPlayerDlg::~CEventPlayerDlg() { player_.reset(); }

void CEventPlayerDlg::CreateControls() {
  buttonGroup_ = new QFrame(this);
  pickerGroup_ = new QFrame(this);
  for (QFrame* group : {buttonGroup_, pickerGroup_}) group->setFrameShape(QFrame::StyledPanel);
  picture_ = new QFrame(this);
  picture_->hide();
  grid_.CreateScreens(this, 1);

  auto button = [this](const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(name);
    return b;
  };
  stepBackward_ = button("|<", "stepBackward");
  stepForward_ = button(">|", "stepForward");
  playBackward_ = button("<", "playBackward");
  playForward_ = button(">", "playForward");
  for (QPushButton* b : {playBackward_, playForward_}) b->setCheckable(true);
  speedLabel_ = new QLabel(QString::fromUtf8("Prędkość"), this);
  speeds_ = new QComboBox(this);
  for (int i = 0; i < kSpeedEntries; ++i) speeds_->addItem(QString::fromStdString(SpeedEntryText(i)));
  speeds_->setCurrentIndex(kStartSpeedEntry);
  // The list's change signal is connected only further down, so selecting the start entry has not
  // reached the player and its speed is passed on here.
  player_->SetSpeed(SpeedOfEntry(kStartSpeedEntry));

  date_ = new QDateEdit(QDate::currentDate(), this);
  date_->setDisplayFormat("yyyy-MM-dd");
  time_ = new QTimeEdit(QTime::currentTime(), this);
  time_->setDisplayFormat("HH:mm:ss");
  cameras_ = new QComboBox(this);
  for (int camera = 1; camera <= channels_; ++camera) cameras_->addItem(QString("CAM%1").arg(camera));
  go_ = button("Idź do", "go");

  connect(speeds_, &QComboBox::currentIndexChanged, this,
          [this](int index) { player_->SetSpeed(SpeedOfEntry(index)); });
  connect(go_, &QPushButton::clicked, this, [this] { OnGo(); });
  connect(stepForward_, &QPushButton::clicked, this, [this] {
    ReleasePlayButtons();
    player_->Step(true);
  });
  connect(stepBackward_, &QPushButton::clicked, this, [this] {
    ReleasePlayButtons();
    player_->Step(false);
  });
  connect(playForward_, &QPushButton::clicked, this,
          [this] { OnPlayClicked(playForward_, PlayState::kForward); });
  connect(playBackward_, &QPushButton::clicked, this,
          [this] { OnPlayClicked(playBackward_, PlayState::kBackward); });

  auto* about = new QAction(QString::fromUtf8("&About EventPlayer..."), this);
  connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
  addAction(about);
  // With this policy Qt builds the right-click menu from the actions added to the window.
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CEventPlayerDlg::StartUp() {
  if (!engine_.Open()) std::fprintf(stderr, "EventPlayer: the recordings could not be opened\n");
  if (options_.command.user) {
    const dvr::config::UserStore store =
        dvr::config::UserStore::ForAllUser(dvr::config::ReadAllUser(dvr::config::ConfigFile()));
    rights_ = LoadCameraRights(store, options_.command.user, channels_);
  }
  // Must come before the start jump, because the player checks the camera against these rights
  // when the jump runs. Without a user name rights_ is passed on as it was constructed.
  player_->SetRights(rights_);
  Layout();
  if (options_.command.jump) {
    if (const std::optional<JumpTime> jump = ParseClipJump(*options_.command.jump, channels_))
      player_->Jump(*jump);
    else
      std::fprintf(stderr, "EventPlayer: jump text '%s' refused\n", options_.command.jump->c_str());
  } else if (options_.handOver) {
    // Reached only without a jump text. The user sees the same message as for a jump into an hour
    // without recording.
    std::fprintf(stderr, "EventPlayer: started for a jump without a jump text\n");
    win::MessageBox(kTextNoImage, kWindowTitle);
  }
}

int CEventPlayerDlg::OnEngineFrame(void* user, const recstore::tagSAVEPARAM* header,
                                   const uint8_t* picture, const recstore::tagTEXT_HEADER* textHeader,
                                   const char* text, int width, int height,
                                   const recstore::tagDB_DATA_POS*) {
  auto* self = static_cast<CEventPlayerDlg*>(user);
  if (header == nullptr) return 1;
  std::optional<ClipFrame> frame = MakeClipFrame(*header, picture, width, height, textHeader, text);
  if (!frame) {
    std::fprintf(stderr, "EventPlayer: a picture of %d x %d refused\n", width, height);
    return 1;
  }
  bool post;
  {
    std::lock_guard lock(self->pendingMutex_);
    // Only the frame that finds pending_ empty posts a call. If three frames arrive before the
    // window gets round to them, the first posts, the next two replace it, and the single
    // TakeFrame shows the third.
    post = !self->pending_;
    self->pending_ = std::move(*frame);
  }
  if (post) QMetaObject::invokeMethod(self, [self] { self->TakeFrame(); }, Qt::QueuedConnection);
  return 1;
}

void CEventPlayerDlg::TakeFrame() {
  std::optional<ClipFrame> frame;
  {
    std::lock_guard lock(pendingMutex_);
    // The swap empties pending_, so the next frame posts again. Drawing happens after the lock is
    // released and does not hold up the player's thread.
    frame.swap(pending_);
  }
  if (!frame) return;
  grid_.ShowFrame(*frame);
  shown_ = frame->header;
}

void CEventPlayerDlg::OnReport(const PlayerReport& report) {
  const JumpTime& j = report.jump;
  switch (report.kind) {
    case PlayerReport::kNoRight:
      std::fprintf(stderr, "EventPlayer: camera %d refused: no right to it\n", j.camera);
      win::MessageBox(kTextNoRight, kWindowTitle);
      break;
    case PlayerReport::kNoImage:
      std::fprintf(stderr, "EventPlayer: camera %d has no recording at %04d-%02d-%02d %02d:00\n",
                   j.camera, j.year, j.month, j.day, j.hour);
      win::MessageBox(kTextNoImage, kWindowTitle);
      break;
    case PlayerReport::kJumped:
      // The pickers have no handlers connected here, so moving them does not start another jump.
      date_->setDate(QDate(j.year, j.month, j.day));
      time_->setTime(QTime(j.hour, j.minute, j.second));
      if (j.camera < cameras_->count()) cameras_->setCurrentIndex(j.camera);
      // A frame shown by the seek is queued to this window before the player queues its report, so
      // TakeFrame has already stored its header. Before the first frame shown_ is empty and
      // nothing is logged.
      if (shown_) {
        const recstore::SYSTEMTIME& t = shown_->time;
        std::fprintf(stderr,
                     "EventPlayer: camera %d at %04d-%02d-%02d %02d:%02d:%02d shows its frame of "
                     "%02d:%02d:%02d.%03d\n",
                     j.camera, j.year, j.month, j.day, j.hour, j.minute, j.second, t.wHour,
                     t.wMinute, t.wSecond, t.wMilliseconds);
      }
      // Comes after the pickers have moved, so the saved picture shows them at the jump's time.
      if (!options_.grabFile.empty()) Grab(options_.grabFile);
      break;
    case PlayerReport::kPlayEnded:
      ReleasePlayButtons();
      std::fprintf(stderr, "EventPlayer: play stopped\n");
      break;
  }
}

void CEventPlayerDlg::OnGo() {
  ReleasePlayButtons();
  player_->Go(JumpOf(date_->date(), time_->time(), cameras_->currentIndex()));
}

void CEventPlayerDlg::OnPlayClicked(QPushButton* button, PlayState direction) {
  // Qt flips a checkable button before it emits clicked, so an unchecked button here means a
  // second press on the running direction, which stops play.
  if (!button->isChecked()) {
    player_->Stop();
    return;
  }
  QPushButton* other = button == playForward_ ? playBackward_ : playForward_;
  // At most one direction stays pressed. Play then only changes the player's state, so turning
  // round needs no Stop first.
  other->setChecked(false);
  player_->Play(direction);
}

void CEventPlayerDlg::ReleasePlayButtons() {
  // setChecked does not emit clicked, so OnPlayClicked is not run again from here.
  playForward_->setChecked(false);
  playBackward_->setChecked(false);
}

// Handles a jump sent by another program and leaves other messages to the base class. The result
// is 1 when the jump was queued and 0 when the record or its text was refused; the player's checks
// of right and recording come later and are not part of the answer.
win::LRESULT CEventPlayerDlg::OnMessage(const win::Message& message) {
  if (message.message != win::WM_COPYDATA) return shell::CShellDialog::OnMessage(message);
  const std::optional<std::string> text = JumpTextOfRecord(message.data.data(), message.data.size());
  if (!text) {
    std::fprintf(stderr, "EventPlayer: a jump record of %zu bytes refused (16 expected)\n",
                 message.data.size());
    return 0;
  }
  const std::optional<JumpTime> jump = ParseClipJump(*text, channels_);
  if (!jump) {
    std::fprintf(stderr, "EventPlayer: jump text '%s' refused\n", text->c_str());
    return 0;
  }
  ReleasePlayButtons();
  player_->Jump(*jump);
  MakeTopmost();
  return 1;
}

void CEventPlayerDlg::MakeTopmost() {
  // On the native window: changing the widget's flags would hide it, which
  // ends a modal dialog.
  if (QWindow* window = windowHandle())
    window->setFlags(window->flags() | Qt::WindowStaysOnTopHint);
  show();
  if (!shell::IsHeadless()) raise();
}

void CEventPlayerDlg::resizeEvent(QResizeEvent* event) {
  shell::CShellDialog::resizeEvent(event);
  Layout();
}

void CEventPlayerDlg::Layout() {
  // A resize can arrive before the controls exist. go_ is the last of the placed controls to be
  // created, so once it is set the others are too.
  if (go_ == nullptr) return;
  const int w = width(), h = height();
  // At 720 x 520 the picture gets 700 x 410 at (10, 10). The clamps keep its size from going
  // negative in a tiny window.
  const QRect picture(kMargin, kMargin, std::max(0, w - 2 * kMargin),
                      std::max(0, h - kMargin - kControlsHeight));
  picture_->setGeometry(picture);
  grid_.PlaceScreens(SplitRects(picture, 1));
  // QRect::bottom() is the last row inside the rectangle, hence the 1: rows 10 to 419 put the
  // first group at 420 and the second at 470.
  const int top = picture.bottom() + 1;
  buttonGroup_->setGeometry(kMargin, top, w - 2 * kMargin, kGroupHeight);
  pickerGroup_->setGeometry(kMargin, top + kGroupHeight, w - 2 * kMargin, kGroupHeight);
  int x = 15;
  const int buttonsY = top + (kGroupHeight - kButtonSide) / 2;
  // The buttons land at x = 15, 50, 85 and 120 and leave x at 155, so the label starts at 165 and
  // the speed list at 240.
  for (QPushButton* b : {stepBackward_, playBackward_, playForward_, stepForward_}) {
    b->setGeometry(x, buttonsY, kButtonSide, kButtonSide);
    x += kButtonSide + 5;
  }
  speedLabel_->setGeometry(x + 10, buttonsY, 70, kButtonSide);
  speeds_->setGeometry(x + 85, buttonsY + 3, 90, 24);
  const int pickersY = top + kGroupHeight + (kGroupHeight - 24) / 2;
  date_->setGeometry(15, pickersY, 120, 24);
  time_->setGeometry(145, pickersY, 90, 24);
  cameras_->setGeometry(245, pickersY, 90, 24);
  go_->setGeometry(345, pickersY, 80, 24);
}

void CEventPlayerDlg::reject() {
  ReleasePlayButtons();
  // Only queues the end of play and does not wait; a step may still be running when the dialog
  // closes, and the destructor joins the thread.
  player_->Stop();
  shell::CShellDialog::reject();
}

void CEventPlayerDlg::ShowAbout() {
  // The dialog lives on the stack and owns its layout, label and button box as Qt children, so
  // they go with it when exec returns.
  QDialog about(this);
  about.setWindowTitle("About EventPlayer");
  auto* layout = new QVBoxLayout(&about);
  layout->addWidget(new QLabel("EventPlayer Version 1.0", &about));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
  connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  layout->addWidget(buttons);
  about.exec();
}

bool CEventPlayerDlg::Grab(const std::filesystem::path& file) {
  return shell::SaveWindowPicture(*this, file);
}

}  // namespace eventplayer
