/*
 * Runs a record search from a dialog and fills the result list while the search is still going.
 * StartOrStop turns the criteria into a matcher, gives the work to the document's worker and
 * brings hits and progress back as queued calls on the dialog's thread. ready_ decides whether a
 * press starts or stops, and searchId_ decides which queued calls still count. The controls are
 * null until AddTypeRow, AddTimeRows and AddResults have built them, so a derived dialog must call
 * these before using the methods that read them.
 */
#include "journal/search_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "journal/skin_columns.h"

namespace journal {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The `date` flag must match the widget AddTimeRows put in the picker, because the casts are
// unchecked. An unticked box means this bound is not set.
std::optional<std::string> PickerText(const CSearchDlg::Picker& picker, bool date) {
  if (!picker.set->isChecked()) return std::nullopt;
  if (date) return static_cast<QDateEdit*>(picker.edit)->date().toString("yyyy-MM-dd").toStdString();
  return static_cast<QTimeEdit*>(picker.edit)->time().toString("HH:mm:ss").toStdString();
}

}  // namespace

CSearchDlg::CSearchDlg(CJournalDoc& doc, ShowHit showHit)
    : doc_(doc),
      showHit_(std::move(showHit)),
      captions_(doc.skin().file().parent_path(), kEventMode) {
  auto* layout = new QVBoxLayout(this);
  form_ = new QFormLayout;
  layout->addLayout(form_);
}

// The search is stopped while the dialog's members still exist, as the worker's steps refer back
// to this dialog.
CSearchDlg::~CSearchDlg() { doc_.StopSearch(); }

std::string CSearchDlg::Caption(std::string_view section, std::string_view key) const {
  return captions_.Text(section, key);
}

void CSearchDlg::AddTypeRow(const std::string& label) {
  type_ = new QComboBox(this);
  for (int k = 0; k < doc_.comboCount(); ++k) {
    const ComboItem& item = doc_.comboItems()[k];
    // Entries without text are skipped, so a row number in the list may differ from the index in
    // comboItems; the code travels as the item's data, where TypeCode reads it.
    if (!item.text.empty()) type_->addItem(Q(item.text), item.value);
  }
  form_->addRow(new QLabel(Q(label), this), type_);
}

void CSearchDlg::AddTimeRows(const std::string& caption) {
  timeOn_ = new QCheckBox(Q(caption), this);
  form_->addRow(timeOn_, new QLabel(this));
  connect(timeOn_, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  auto picker = [this](Picker& p, bool date, const char* label) {
    p.set = new QCheckBox(label, this);
    if (date) {
      auto* edit = new QDateEdit(QDate::currentDate(), this);
      edit->setDisplayFormat("yyyy-MM-dd");
      p.edit = edit;
    } else {
      auto* edit = new QTimeEdit(QTime(0, 0), this);
      edit->setDisplayFormat("HH:mm:ss");
      p.edit = edit;
    }
    form_->addRow(p.set, p.edit);
    connect(p.set, &QCheckBox::toggled, this, [this] { UpdateEnables(); });
  };
  picker(startDate, true, "From date");
  picker(startTime, false, "From time");
  picker(endDate, true, "To date");
  picker(endTime, false, "To time");
}

void CSearchDlg::AddResults(const std::vector<ColumnSpec>& columns, const std::string& searchCaption,
                            const std::string& closeCaption) {
  // The constructor installed a QVBoxLayout, which is what makes this cast valid.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  results_ = new QTreeWidget(this);
  results_->setRootIsDecorated(false);
  results_->setAllColumnsShowFocus(true);
  InsertSkinColumns(results_, columns);
  layout->addWidget(results_);
  progress_ = new QProgressBar(this);
  layout->addWidget(progress_);
  auto* buttons = new QHBoxLayout;
  search_ = new QPushButton(Q(searchCaption), this);
  close_ = new QPushButton(Q(closeCaption), this);
  buttons->addWidget(search_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  connect(search_, &QPushButton::clicked, this, [this] { StartOrStop(); });
  connect(results_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    // Uses the code saved at the start of the search, since the type list may have been changed
    // after it. The record index was put in column 0 by AddHit.
    showHit_(resultCode_, item->data(0, Qt::UserRole).toInt());
  });
}

void CSearchDlg::UpdateEnables() {
  for (Picker* p : {&startDate, &startTime, &endDate, &endTime}) {
    p->set->setEnabled(timeOn_->isChecked());
    // An edit needs both the time criterion and its own box ticked.
    p->edit->setEnabled(timeOn_->isChecked() && p->set->isChecked());
  }
}

void CSearchDlg::SetRange(const TimeRange& range) {
  auto set = [](Picker& p, const std::optional<std::string>& text, bool date) {
    // Changing the box fires its toggled signal, which updates the enables. An absent bound
    // unticks the box but leaves the edit's old value in place.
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

std::optional<TimeRange> CSearchDlg::Range() const {
  if (!timeOn_->isChecked()) return std::nullopt;
  // With the time box on and no picker ticked, the result is a range with four open bounds, which
  // is not the same as no range.
  return TimeRange{PickerText(startDate, true), PickerText(startTime, false), PickerText(endDate, true),
                   PickerText(endTime, false)};
}

int CSearchDlg::TypeCode() const { return type_->currentData().toInt(); }

bool CSearchDlg::StartOrStop() {
  if (!ready_) {
    doc_.StopSearch();
    ++searchId_;  // what the stopped worker queued is dropped
    // Called directly, because the raised id also drops any finishing step the worker had queued.
    Finished();
    return true;
  }
  // Leaves before anything is changed, so the earlier results stay on show.
  if (!AnyCriterion()) return false;
  results_->clear();
  resultCode_ = TypeCode();
  ready_ = false;
  close_->setEnabled(false);
  search_->setText(Q(SearchingCaption()));
  // If search 5 is stopped, the id becomes 6 and steps queued with 5 do nothing when they arrive.
  const int id = ++searchId_;
  QPointer<CSearchDlg> self(this);
  // Runs a step on the dialog's thread while this search is the dialog's.
  auto post = [self, id](auto step) {
    QMetaObject::invokeMethod(
        self, [self, id, step] { if (self->searchId_ == id) step(*self); }, Qt::QueuedConnection);
  };
  const auto& groups = doc_.store().GetGroups();
  // The matcher and the code are captured here on the dialog's thread, so the worker needs no
  // access to the controls.
  doc_.StartSearch([post, match = Matcher(), code = resultCode_, &groups](std::stop_token stop) {
    SearchGroups(
        groups, code, match, stop,
        [&](int index, const dvr::eventlog::tagLOGRECORD& record) {
          // The record is copied into the step, which runs later, when the worker may have moved
          // on.
          post([index, record](CSearchDlg& dlg) { dlg.AddHit(index, record); });
        },
        [&](int index, int count) {
          // Limits the queued progress calls to every 64th record and the last: 130 records report
          // at 0, 64, 128 and 129.
          if (index % 64 != 0 && index + 1 != count) return;
          post([index, count](CSearchDlg& dlg) {
            dlg.progress_->setRange(0, count - 1);
            dlg.progress_->setValue(index);
          });
        });
    if (!stop.stop_requested()) post([](CSearchDlg& dlg) { dlg.Finished(); });
  });
  return true;
}

void CSearchDlg::AddHit(int index, const dvr::eventlog::tagLOGRECORD& record) {
  auto* row = new QTreeWidgetItem(results_, ResultRow(record));
  row->setData(0, Qt::UserRole, index);
}

// Puts the dialog back in its ready state, both after a stop and when the worker reaches the end.
void CSearchDlg::Finished() {
  close_->setEnabled(true);
  ready_ = true;
  search_->setText(Q(ReadyCaption()));
}

}  // namespace journal
