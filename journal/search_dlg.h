#pragma once
// CSearchDlg: what the log search and the event search dialogs share: the
// record type list (the document's search choices), the time criterion with
// its four pickers, the result list with the skin's columns, the progress
// bar, and the Search button that starts the search on the document's
// worker or stops it. The worker reports each hit by a queued call; a
// double click on a result shows that record's page in the main list, by
// the code the results were searched with.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "journal/journal_doc.h"
#include "journal/log_search.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace journal {

class CSearchDlg : public QDialog {
 public:
  using ShowHit = std::function<void(int code, int index)>;
  ~CSearchDlg() override;

  // Starts a search (false when no criterion is checked) or stops one.
  bool StartOrStop();
  bool searching() const { return !ready_; }
  // The code the shown results were searched with.
  int resultCode() const { return resultCode_; }

  QComboBox* typeList() const { return type_; }
  QCheckBox* timeBox() const { return timeOn_; }
  QTreeWidget* results() const { return results_; }
  QPushButton* searchButton() const { return search_; }
  QPushButton* closeButton() const { return close_; }
  // The pickers: each has its "none" box.
  struct Picker {
    QCheckBox* set = nullptr;
    QWidget* edit = nullptr;
  };
  Picker startDate, startTime, endDate, endTime;
  void SetRange(const TimeRange& range);

 protected:
  CSearchDlg(CJournalDoc& doc, ShowHit showHit);

  // The dialogs' captions: the event mode's skin file in either mode.
  std::string Caption(std::string_view section, std::string_view key) const;
  QFormLayout* form() const { return form_; }
  void AddTypeRow(const std::string& label);
  void AddTimeRows(const std::string& caption);
  // The result list with these columns, the progress bar and the buttons.
  void AddResults(const std::vector<ColumnSpec>& columns, const std::string& searchCaption,
                  const std::string& closeCaption);
  // The time criterion, none when its box is off.
  std::optional<TimeRange> Range() const;
  int TypeCode() const;
  // Turns each criterion's controls on or off by its box.
  virtual void UpdateEnables();

 private:
  virtual bool AnyCriterion() const = 0;
  // The test of the criteria as the controls ask now, for the worker.
  virtual RecordMatch Matcher() const = 0;
  virtual QStringList ResultRow(const dvr::eventlog::tagLOGRECORD& record) const = 0;
  virtual std::string SearchingCaption() const = 0;
  virtual std::string ReadyCaption() const = 0;
  void AddHit(int index, const dvr::eventlog::tagLOGRECORD& record);
  void Finished();

  CJournalDoc& doc_;
  ShowHit showHit_;
  CSkinFile captions_;
  bool ready_ = true;
  int resultCode_ = 0;
  int searchId_ = 0;  // the search whose hits the list takes
  QFormLayout* form_ = nullptr;
  QComboBox* type_ = nullptr;
  QCheckBox* timeOn_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* close_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace journal
