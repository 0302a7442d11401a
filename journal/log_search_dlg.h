#pragma once
// CLogSearchDlg: the modeless log search: a record type, a keyword and a
// time range joined by "I  " (and) or "LUB" (or). The search runs on the
// document's worker and reports each hit to the dialog by a queued call;
// Search pressed while searching stops it. A double click on a result shows
// that record's page in the main list.

#include <QDialog>
#include <functional>

#include "journal/journal_doc.h"
#include "journal/log_search.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

namespace journal {

class CLogSearchDlg : public QDialog {
 public:
  using ShowHit = std::function<void(int code, int index)>;
  CLogSearchDlg(CJournalDoc& doc, ShowHit showHit);
  ~CLogSearchDlg() override;

  // What the controls ask for now.
  LogSearchCriteria Criteria() const;
  // Starts a search (false when no criterion is checked) or stops one.
  bool StartOrStop();
  bool searching() const { return !ready_; }
  // The code the shown results were searched with.
  int resultCode() const { return resultCode_; }

  QComboBox* typeList() const { return type_; }
  QCheckBox* keywordBox() const { return keywordOn_; }
  QLineEdit* keyword() const { return keyword_; }
  QComboBox* joinList() const { return join_; }
  QCheckBox* timeBox() const { return timeOn_; }
  QTreeWidget* results() const { return results_; }
  // The pickers: each has its "none" box.
  struct Picker {
    QCheckBox* set = nullptr;
    QWidget* edit = nullptr;
  };
  Picker startDate, startTime, endDate, endTime;
  void SetRange(const TimeRange& range);

 private:
  void AddHit(int index, const dvr::eventlog::tagLOGRECORD& record);
  void Finished();
  void UpdateEnables();

  CJournalDoc& doc_;
  ShowHit showHit_;
  bool ready_ = true;
  int resultCode_ = 0;
  QComboBox* type_ = nullptr;
  QCheckBox* keywordOn_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  QComboBox* join_ = nullptr;
  QCheckBox* timeOn_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* close_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace journal
