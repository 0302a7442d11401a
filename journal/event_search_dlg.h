#pragma once
// CEventSearchDlg: the modeless event search of a central station's files:
// a record type, the event's source address, a camera and a time range,
// the address and the camera, the camera and the time each joined by
// "I  " (and) or "LUB" (or).

#include "journal/event_search.h"
#include "journal/search_dlg.h"

class QLineEdit;

namespace journal {

class CEventSearchDlg : public CSearchDlg {
 public:
  CEventSearchDlg(CJournalDoc& doc, ShowHit showHit);

  // What the controls ask for now.
  EventSearchCriteria Criteria() const;

  QCheckBox* addressBox() const { return addressOn_; }
  QLineEdit* address() const { return address_; }
  QComboBox* addressJoin() const { return addressJoin_; }
  QCheckBox* cameraBox() const { return cameraOn_; }
  QComboBox* cameraList() const { return camera_; }
  QComboBox* cameraJoin() const { return cameraJoin_; }

 private:
  void UpdateEnables() override;
  bool AnyCriterion() const override { return Criteria().any(); }
  RecordMatch Matcher() const override;
  QStringList ResultRow(const dvr::eventlog::tagLOGRECORD& record) const override;
  std::string SearchingCaption() const override { return Caption("SEARCH", "BTN_STOP"); }
  std::string ReadyCaption() const override { return Caption("SEARCH", "BTN_SEARCH"); }

  QCheckBox* addressOn_ = nullptr;
  QLineEdit* address_ = nullptr;
  QComboBox* addressJoin_ = nullptr;
  QCheckBox* cameraOn_ = nullptr;
  QComboBox* camera_ = nullptr;
  QComboBox* cameraJoin_ = nullptr;
};

}  // namespace journal
