/*
 * Builds the log search's controls on top of the shared search dialog and turns their state into a
 * record matcher. Criteria reads the controls, Matcher freezes that reading for a search, and
 * ResultRow formats each hit for the result list.
 */
#include "journal/log_search_dlg.h"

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

CLogSearchDlg::CLogSearchDlg(CJournalDoc& doc, ShowHit showHit) : CSearchDlg(doc, std::move(showHit)) {
  setWindowTitle("Search Log");
  AddTypeRow(Caption("STATIC_LAB", "Typ log\xC3\xB3w  "));
  keywordOn_ = new QCheckBox(Q(Caption("STATIC_LAB", "Wzorzec")), this);
  keyword_ = new QLineEdit(this);
  keyword_->setMaxLength(253);
  form()->addRow(keywordOn_, keyword_);
  join_ = new QComboBox(this);
  join_->addItems({"I  ", "LUB"});
  form()->addRow(new QLabel(this), join_);
  AddTimeRows(Caption("STATIC_LAB", "Time"));
  AddResults(doc.skin().SearchColumns(false), ReadyCaption(), "Zamknij");
  // A toggle re-evaluates the enables; the direct call below sets the first state, since no signal
  // has fired yet.
  connect(keywordOn_, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  connect(closeButton(), &QPushButton::clicked, this, &QDialog::reject);
  UpdateEnables();
  resize(640, 520);
}

void CLogSearchDlg::UpdateEnables() {
  keyword_->setEnabled(keywordOn_->isChecked());
  // The join needs a keyword to combine with the time range, so it follows the keyword box.
  join_->setEnabled(keywordOn_->isChecked());
  CSearchDlg::UpdateEnables();
}

LogSearchCriteria CLogSearchDlg::Criteria() const {
  LogSearchCriteria criteria;
  criteria.typeCode = TypeCode();
  // A checked box with an empty field still sets a keyword, and the empty keyword matches every
  // record of the type.
  if (keywordOn_->isChecked()) criteria.keyword = keyword_->text().toStdString();
  criteria.time = Range();
  // Index 0 is "I  ", so this depends on the order in which the constructor adds the two items.
  criteria.both = join_->currentIndex() == 0;
  return criteria;
}

RecordMatch CLogSearchDlg::Matcher() const {
  // The criteria are captured by value, so editing the controls during a search does not change
  // what the running search matches.
  return [criteria = Criteria()](const dvr::eventlog::tagLOGRECORD& r) { return MatchLogCriteria(r, criteria); };
}

QStringList CLogSearchDlg::ResultRow(const dvr::eventlog::tagLOGRECORD& record) const {
  return {Q(RecordTimeText(record, false)), Q(CameraListText(record.cameraMask, false)),
          Q(std::string(dvr::eventlog::FieldText(record.text, sizeof record.text)))};
}

}  // namespace journal
