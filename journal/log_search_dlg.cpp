#include "journal/log_search_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "journal/record_columns.h"
#include "journal/skin_columns.h"

namespace journal {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::optional<std::string> PickerText(const CLogSearchDlg::Picker& picker, bool date) {
  if (!picker.set->isChecked()) return std::nullopt;
  if (date) return static_cast<QDateEdit*>(picker.edit)->date().toString("yyyy-MM-dd").toStdString();
  return static_cast<QTimeEdit*>(picker.edit)->time().toString("HH:mm:ss").toStdString();
}

}  // namespace

CLogSearchDlg::CLogSearchDlg(CJournalDoc& doc, ShowHit showHit)
    : doc_(doc), showHit_(std::move(showHit)) {
  const CSkinFile& skin = doc_.skin();
  // The dialog's captions come from the skin file of the event mode.
  const CSkinFile captions(skin.file().parent_path(), kEventMode);
  setWindowTitle("Search Log");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  type_ = new QComboBox(this);
  for (int k = 0; k < doc_.comboCount(); ++k) {
    const ComboItem& item = doc_.comboItems()[k];
    if (!item.text.empty()) type_->addItem(Q(item.text), item.value);
  }
  form->addRow(new QLabel(Q(captions.Text("STATIC_LAB", "Typ log\xC3\xB3w  ")), this), type_);
  keywordOn_ = new QCheckBox(Q(captions.Text("STATIC_LAB", "Wzorzec")), this);
  keyword_ = new QLineEdit(this);
  keyword_->setMaxLength(253);
  form->addRow(keywordOn_, keyword_);
  join_ = new QComboBox(this);
  join_->addItems({"I  ", "LUB"});
  form->addRow(new QLabel(this), join_);
  timeOn_ = new QCheckBox(Q(captions.Text("STATIC_LAB", "Time")), this);
  form->addRow(timeOn_, new QLabel(this));
  auto picker = [this, form](Picker& p, bool date, const char* label) {
    p.set = new QCheckBox(label, this);
    if (date)
      p.edit = new QDateEdit(QDate::currentDate(), this);
    else
      p.edit = new QTimeEdit(QTime(0, 0), this);
    if (date) static_cast<QDateEdit*>(p.edit)->setDisplayFormat("yyyy-MM-dd");
    else static_cast<QTimeEdit*>(p.edit)->setDisplayFormat("HH:mm:ss");
    form->addRow(p.set, p.edit);
    connect(p.set, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  };
  picker(startDate, true, "From date");
  picker(startTime, false, "From time");
  picker(endDate, true, "To date");
  picker(endTime, false, "To time");
  layout->addLayout(form);
  results_ = new QTreeWidget(this);
  results_->setRootIsDecorated(false);
  results_->setAllColumnsShowFocus(true);
  InsertSkinColumns(results_, skin.SearchColumns(false));
  layout->addWidget(results_);
  progress_ = new QProgressBar(this);
  layout->addWidget(progress_);
  auto* buttons = new QHBoxLayout;
  search_ = new QPushButton(Q(captions.Text("BUTTON", "Szukaj")), this);
  close_ = new QPushButton("Zamknij", this);
  buttons->addWidget(search_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  connect(keywordOn_, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  connect(timeOn_, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  connect(search_, &QPushButton::clicked, this, [this] { StartOrStop(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(results_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    showHit_(resultCode_, item->data(0, Qt::UserRole).toInt());
  });
  UpdateEnables();
  resize(640, 520);
}

CLogSearchDlg::~CLogSearchDlg() { doc_.StopSearch(); }

void CLogSearchDlg::UpdateEnables() {
  keyword_->setEnabled(keywordOn_->isChecked());
  join_->setEnabled(keywordOn_->isChecked());
  for (Picker* p : {&startDate, &startTime, &endDate, &endTime}) {
    p->set->setEnabled(timeOn_->isChecked());
    p->edit->setEnabled(timeOn_->isChecked() && p->set->isChecked());
  }
}

void CLogSearchDlg::SetRange(const TimeRange& range) {
  auto set = [](Picker& p, const std::optional<std::string>& text, bool date) {
    p.set->setChecked(text.has_value());
    if (!text) return;
    if (date) static_cast<QDateEdit*>(p.edit)->setDate(QDate::fromString(Q(*text), "yyyy-MM-dd"));
    else static_cast<QTimeEdit*>(p.edit)->setTime(QTime::fromString(Q(*text), "HH:mm:ss"));
  };
  set(startDate, range.startDate, true);
  set(startTime, range.startTime, false);
  set(endDate, range.endDate, true);
  set(endTime, range.endTime, false);
}

LogSearchCriteria CLogSearchDlg::Criteria() const {
  LogSearchCriteria criteria;
  criteria.typeCode = type_->currentData().toInt();
  if (keywordOn_->isChecked()) criteria.keyword = keyword_->text().toStdString();
  if (timeOn_->isChecked())
    criteria.time = TimeRange{PickerText(startDate, true), PickerText(startTime, false),
                              PickerText(endDate, true), PickerText(endTime, false)};
  criteria.both = join_->currentIndex() == 0;
  return criteria;
}

bool CLogSearchDlg::StartOrStop() {
  if (!ready_) {
    doc_.StopSearch();
    Finished();
    return true;
  }
  const LogSearchCriteria criteria = Criteria();
  if (!criteria.any()) return false;
  results_->clear();
  resultCode_ = criteria.typeCode;
  ready_ = false;
  close_->setEnabled(false);
  search_->setText(Q(CSkinFile(doc_.skin().file().parent_path(), kEventMode).Text("BUTTON", "Data")));
  QPointer<CLogSearchDlg> self(this);
  const auto& groups = doc_.store().GetGroups();
  doc_.StartSearch([self, criteria, &groups](std::stop_token stop) {
    SearchLog(
        groups, criteria, stop,
        [&](int index, const dvr::eventlog::tagLOGRECORD& record) {
          QMetaObject::invokeMethod(self, [self, index, record] { self->AddHit(index, record); },
                                    Qt::QueuedConnection);
        },
        [&](int index, int count) {
          if (index % 64 != 0 && index + 1 != count) return;
          QMetaObject::invokeMethod(
              self, [self, index, count] {
                self->progress_->setRange(0, count - 1);
                self->progress_->setValue(index);
              },
              Qt::QueuedConnection);
        });
    if (!stop.stop_requested())
      QMetaObject::invokeMethod(self, [self] { self->Finished(); }, Qt::QueuedConnection);
  });
  return true;
}

void CLogSearchDlg::AddHit(int index, const dvr::eventlog::tagLOGRECORD& record) {
  auto* row = new QTreeWidgetItem(
      results_, {Q(RecordTimeText(record, false)), Q(CameraListText(record.cameraMask, false)),
                 Q(std::string(dvr::eventlog::FieldText(record.text, sizeof record.text)))});
  row->setData(0, Qt::UserRole, index);
}

void CLogSearchDlg::Finished() {
  close_->setEnabled(true);
  ready_ = true;
  search_->setText(Q(CSkinFile(doc_.skin().file().parent_path(), kEventMode).Text("BUTTON", "Szukaj")));
}

}  // namespace journal
