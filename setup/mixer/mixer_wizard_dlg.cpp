/*
 * Builds the wizard's frame and its three pages once, then moves between them by showing one and
 * hiding the others. Next and Back only work out the page number; Enter does the switch, fills the
 * page from the one before it and sets the buttons. The device page supplies the chosen row and
 * name, the lines page the assignments, and Save writes both out. Each way of closing the dialog
 * shown here deletes the strips first.
 */
#include "setup/mixer/mixer_wizard_dlg.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include "platform/win/message_box.h"
#include "setup/mixer/device_page.h"
#include "setup/mixer/line_assign.h"
#include "setup/mixer/mixer_lines_page.h"
#include "setup/mixer/wizard_label.h"

namespace setup::mixer {

namespace {

constexpr char kTitle[] = "Ustawienia Miksera Audio";
// The finish text as the device's name fills it; "&&" is one "&" on screen.
constexpr char kFinishFormat[] =
    "Device %1Setup has been complet.\n\n\n\n\n\nThis wizard save setting values by pressing "
    "Save&&close button.";

QFrame* Separator(QWidget* parent, int id, int y) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::number(id));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, y, 640, 2);
  return line;
}

QPushButton* Button(QWidget* parent, int id, const QString& text, int x) {
  auto* button = new QPushButton(text, parent);
  // Id 0 leaves the button without an object name, as for the cancel button.
  if (id != 0) button->setObjectName(QString::number(id));
  button->setGeometry(x, 295, 90, 26);
  return button;
}

}  // namespace

CMixerWizardDlg::CMixerWizardDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kTitle));
  setFixedSize(640, 345);
  title_ = WizardLabel(this, 1004, {}, {20, 8, 520, 20}, 15, true);
  subtitle_ = WizardLabel(this, 1005, {}, {36, 30, 520, 20}, 13, false);
  auto* picture = new QLabel(this);
  picture->setObjectName("1010");
  picture->setGeometry(566, 3, 52, 52);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(48, 48));
  Separator(this, 1000, 58);
  Separator(this, 1001, 271);

  // This page starts at y 0 and so takes in the header band, whose title and subtitle are empty on
  // page 0; the other two pages start below it at y 60.
  devicePage_ = new CDevicePage(this);
  devicePage_->setGeometry(0, 0, 640, 271);
  linesPage_ = new CMixerLinesPage(this);
  linesPage_->setGeometry(0, 60, 640, 211);
  finishPage_ = new QWidget(this);
  finishPage_->setGeometry(0, 60, 640, 211);
  finishText_ = new QLabel(finishPage_);
  finishText_->setObjectName("1019");
  finishText_->setGeometry(40, 10, 560, 190);
  finishText_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  back_ = Button(this, 1002, "< Wstecz", 250);
  next_ = Button(this, 1003, "Dalej >", 345);
  // Shares its place with next_; Enter shows one of the two at a time.
  save_ = Button(this, 1012, "Zapisz", 345);
  auto* cancel = Button(this, 0, "Anuluj", 540);
  connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  connect(next_, &QPushButton::clicked, this, [this] { Next(); });
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* about = new QAction(QString::fromUtf8("MixerWizard 정보(&A)..."), this);
  connect(about, &QAction::triggered, this, [this] {
    QMessageBox::about(this, "MixerWizard",
                       "MixerWizard: assigns the sound card's mixer lines to seven audio roles.");
  });
  addAction(about);
  // With this policy a right click on the dialog lists its actions, which is how the about box is
  // reached.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // Comes last because Enter uses the pages, labels and buttons made above.
  Enter(0);
}

CMixerWizardDlg::~CMixerWizardDlg() = default;

void CMixerWizardDlg::Enter(int page) {
  page_ = page;
  devicePage_->setVisible(page == 0);
  linesPage_->setVisible(page == 1);
  finishPage_->setVisible(page == 2);
  back_->setEnabled(page > 0);
  next_->setVisible(page < 2);
  save_->setVisible(page == 2);
  if (page == 0) {
    next_->setEnabled(devicePage_->SetUp() > 0);
    title_->clear();
    subtitle_->clear();
  } else if (page == 1) {
    // Runs at every entry, so coming Back from the finish page also loads the assignments of the
    // chosen row again.
    linesPage_->SetUp(devicePage_->chosenName(), LoadLineAssignments(devicePage_->chosenRow()));
    title_->setText("Mixer Controls Setup");
    subtitle_->setText("You can setup Mixer control in this step.");
  } else {
    title_->setText("Setup Complete");
    subtitle_->setText(
        "Setup has been complet. This wizard save setting values by pressing Save&close button.");
    finishText_->setText(QString(kFinishFormat)
                             .arg(QString::fromStdString(devicePage_->chosenName()))
                             .replace("&&", "&"));
  }
}

void CMixerWizardDlg::Next() {
  // Guards direct calls too: from page 0 a device row must be chosen, since the row is what the
  // assignments are loaded and saved by.
  if (page_ >= 2 || (page_ == 0 && devicePage_->chosenRow() < 0)) return;
  Enter(page_ + 1);
}

void CMixerWizardDlg::Back() {
  if (page_ > 0) Enter(page_ - 1);
}

bool CMixerWizardDlg::Save() {
  // The number of listed devices and the number of mixers are saved separately, as they can
  // differ. On failure the dialog stays open with its strips, so Save can be tried again.
  if (!SaveLineAssignments(devicePage_->chosenRow(), linesPage_->assignments(),
                           static_cast<int>(devicePage_->devices().size()),
                           devicePage_->mixerCount())) {
    win::MessageBox("AudioCtrl.ini could not be written.", "MixerWizard", win::MB_ICONSTOP);
    return false;
  }
  linesPage_->DeleteStrips();
  accept();
  return true;
}

// Reached by the cancel button, and through QDialog also by Esc and the window's close button, so
// all of them ask. Save closes through accept() and does not.
void CMixerWizardDlg::reject() {
  if (win::MessageBox("Are you sure you want to exit?", "MixerWizard",
                      win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES)
    return;
  linesPage_->DeleteStrips();
  QDialog::reject();
}

void CMixerWizardDlg::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(QRect(0, 0, 640, 60), Qt::white);
}

}  // namespace setup::mixer
