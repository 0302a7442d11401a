/*
 * Lists the mixers that have speakers and remembers which row was chosen. SetUp fills the device
 * vector and the visible list in the same order, so one row number serves both; ChooseRow, called
 * by clicks or by other code, stores that number and chosenName looks it up. Until SetUp has found
 * a device, ChooseRow ignores every row.
 */
#include "setup/mixer/device_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>

#include "platform/audio/mixer.h"
#include "setup/mixer/wizard_label.h"

namespace setup::mixer {

namespace {

// The colour goes in as a style sheet, for example #00007f for the note; the transparent
// background lets the page's white fill show through.
QLabel* Label(QWidget* page, int id, const QString& text, const QRect& where, int pixels,
              bool bold, QColor colour = Qt::black) {
  QLabel* label = WizardLabel(page, id, text, where, pixels, bold);
  label->setWordWrap(true);
  label->setStyleSheet(QString("color: %1; background: transparent").arg(colour.name()));
  return label;
}

}  // namespace

CDevicePage::CDevicePage(QWidget* parent) : QWidget(parent) {
  Label(this, 1013, "Audio Mixer Setup", {20, 14, 600, 28}, 20, true);
  Label(this, 1014, "This wizard assigns the sound card's mixer lines to the recorder's audio.",
        {20, 48, 600, 18}, 13, false);
  Label(this, 1016, "Choose the sound device and press Next.", {20, 68, 600, 18}, 13, false);
  note_ = Label(this, 1015, "", {20, 240, 600, 18}, 13, false, QColor(0x00, 0x00, 0x7F));
  list_ = new QTreeWidget(this);
  list_->setObjectName("1006");
  list_->setGeometry(20, 94, 600, 140);
  list_->setHeaderLabels({"Device"});
  list_->header()->resizeSection(0, 400);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(list_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ChooseRow(list_->indexOfTopLevelItem(item)); });
}

int CDevicePage::SetUp() {
  devices_ = FindSpeakerMixers();
  // Counts all mixers, with or without speakers, so it can be larger than the number of rows
  // returned below.
  mixerCount_ = audio::MixerCount();
  list_->clear();
  const QIcon icon = style()->standardIcon(QStyle::SP_MediaVolume);
  for (const SpeakerMixer& device : devices_)
    list_->addTopLevelItem(new QTreeWidgetItem({QString::fromUtf8(device.info.name)}));
  for (int row = 0; row < list_->topLevelItemCount(); ++row)
    list_->topLevelItem(row)->setIcon(0, icon);
  // The choice is kept by row number, not by device name: row 2 survives a new listing of three
  // devices but becomes -1 when only two are left.
  if (chosenRow_ >= static_cast<int>(devices_.size())) chosenRow_ = -1;
  note_->setText(devices_.empty() ? "No sound card mixer was found: there is nothing to set up."
                                  : QString());
  return static_cast<int>(devices_.size());
}

std::string CDevicePage::chosenName() const {
  return chosenRow_ >= 0 ? std::string(devices_[chosenRow_].info.name) : std::string();
}

void CDevicePage::ChooseRow(int row) {
  // A rejected row, such as the -1 that indexOfTopLevelItem gives for an unknown item, leaves the
  // earlier choice in place.
  if (row < 0 || row >= static_cast<int>(devices_.size())) return;
  chosenRow_ = row;
  list_->setCurrentItem(list_->topLevelItem(row));
}

void CDevicePage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), Qt::white);
}

}  // namespace setup::mixer
