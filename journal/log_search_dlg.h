#pragma once
// CLogSearchDlg: the modeless log search: a record type, a keyword and a
// time range joined by "I  " (and) or "LUB" (or).

#include "journal/search_dlg.h"

class QLineEdit;

namespace journal {

class CLogSearchDlg : public CSearchDlg {
 public:
  CLogSearchDlg(CJournalDoc& doc, ShowHit showHit);

  // What the controls ask for now.
  LogSearchCriteria Criteria() const;

  QCheckBox* keywordBox() const { return keywordOn_; }
  QLineEdit* keyword() const { return keyword_; }
  QComboBox* joinList() const { return join_; }

 private:
  void UpdateEnables() override;
  bool AnyCriterion() const override { return Criteria().any(); }
  RecordMatch Matcher() const override;
  QStringList ResultRow(const dvr::eventlog::tagLOGRECORD& record) const override;
  std::string SearchingCaption() const override { return Caption("BUTTON", "Data"); }
  std::string ReadyCaption() const override { return Caption("BUTTON", "Szukaj"); }

  QCheckBox* keywordOn_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  QComboBox* join_ = nullptr;
};

}  // namespace journal
