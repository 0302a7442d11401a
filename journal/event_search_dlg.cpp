/*
 * Builds the search form and turns its state into a test for records. The two check boxes drive
 * UpdateEnables, so a control can be used only while its criterion is on. Criteria() reads the
 * widgets into plain values, Matcher() wraps a copy of them, and ResultRow() formats a record as
 * the texts of one result line.
 */
#include "journal/event_search_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "journal/record_columns.h"

namespace journal {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CEventSearchDlg::CEventSearchDlg(CJournalDoc& doc, ShowHit showHit) : CSearchDlg(doc, std::move(showHit)) {
  setWindowTitle(Q(Caption("SEARCH", "LAB_EVENT")));
  AddTypeRow(Caption("SEARCH", "LAB_EVENT"));
  auto joinList = [this] {
    auto* join = new QComboBox(this);
    join->addItems({"I  ", "LUB"});
    form()->addRow(new QLabel(this), join);
    return join;
  };
  addressOn_ = new QCheckBox(Q(Caption("SEARCH", "CHK_IP_ADDRESS")), this);
  address_ = new QLineEdit(this);
  address_->setInputMask("000.000.000.000;_");
  form()->addRow(addressOn_, address_);
  addressJoin_ = joinList();
  cameraOn_ = new QCheckBox(Q(Caption("SEARCH", "CHK_CAMERA")), this);
  camera_ = new QComboBox(this);
  // The labels count from 1 but the list index from 0, so "1 Camera" is index 0 and bit 0 of the
  // camera mask.
  for (int c = 1; c <= 32; ++c) camera_->addItem(QString("%1 Camera").arg(c));
  form()->addRow(cameraOn_, camera_);
  cameraJoin_ = joinList();
  AddTimeRows(Caption("SEARCH", "CHK_TIME"));
  AddResults(doc.skin().SearchColumns(true), ReadyCaption(), Caption("SEARCH", "BTN_CLOSE"));
  connect(addressOn_, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  connect(cameraOn_, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  connect(closeButton(), &QPushButton::clicked, this, &QWidget::close);
  // toggled fires only on a change, so the initial state of the controls has to be set here once.
  UpdateEnables();
  resize(700, 560);
}

void CEventSearchDlg::UpdateEnables() {
  address_->setEnabled(addressOn_->isChecked());
  addressJoin_->setEnabled(addressOn_->isChecked());
  camera_->setEnabled(cameraOn_->isChecked());
  cameraJoin_->setEnabled(cameraOn_->isChecked());
  CSearchDlg::UpdateEnables();
}

EventSearchCriteria CEventSearchDlg::Criteria() const {
  EventSearchCriteria criteria;
  criteria.typeCode = TypeCode();
  // An unchecked box leaves its optional empty, which takes the criterion out of the match even if
  // its control still holds a value.
  if (addressOn_->isChecked()) criteria.address = DottedAddress(address_->text().toStdString());
  if (cameraOn_->isChecked()) criteria.camera = camera_->currentIndex();
  criteria.time = Range();
  // Index 0 is "I  ", the and; the order of the items in joinList decides this.
  criteria.addressAndCamera = addressJoin_->currentIndex() == 0;
  criteria.cameraAndTime = cameraJoin_->currentIndex() == 0;
  return criteria;
}

RecordMatch CEventSearchDlg::Matcher() const {
  // The criteria are captured by value, so the matcher reads no widget when it runs and later
  // edits in the dialog do not change it.
  return [criteria = Criteria()](const dvr::eventlog::tagLOGRECORD& r) { return MatchEventCriteria(r, criteria); };
}

QStringList CEventSearchDlg::ResultRow(const dvr::eventlog::tagLOGRECORD& record) const {
  return {Q(std::string(dvr::eventlog::FieldText(record.source, sizeof record.source))),
          Q(CameraListText(record.cameraMask, true)), QString::number(record.typeCode),
          Q(RecordTimeText(record, false))};
}

}  // namespace journal
