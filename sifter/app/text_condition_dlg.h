#pragma once
// CTextConditionDlg: the TEXT tab's panel: the range, the camera (with
// "All Camear" when an all-camera device type is set up), and three
// condition rows, each an item list, a range box, a value and a range end.
// The item lists come from the device type of the chosen camera, rebuilt
// when the camera changes and whenever the panel is shown; a row's kind
// decides what may be typed (a value; a value and, with the box, a range
// end; nothing). Typed values take at most 49 characters.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <QWidget>
#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "sifter/app/panel_parts.h"
#include "sifter/text_query.h"

namespace sifter::app {

class CTextConditionDlg : public QWidget {
 public:
  // `programFolder`: where devmap.ini and the device-type files are found.
  explicit CTextConditionDlg(std::filesystem::path programFolder, QWidget* parent = nullptr);

  void Fill(const win::SYSTEMTIME& start, const std::vector<int>& cameras, int camera);
  // Both ends with their hour, minute and second.
  void GetRange(win::SYSTEMTIME& start, win::SYSTEMTIME& end) const { range_.GetRange(start, end, 0); }
  // 0-based, kAllCameras, or none.
  std::optional<int> GetCamera() const { return range_.GetCamera(); }
  // The all-camera type for kAllCameras, else the camera's capture device's (-1: none).
  int GetDeviceType() const;
  std::array<ConditionRow, kTextConditions> Rows() const;
  const std::filesystem::path& deviceFolder() const { return deviceFolder_; }

  // The lists of the chosen camera's device type, every row cleared.
  void RebuildItemLists();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Row {
    QComboBox* item;
    QCheckBox* range;
    QLineEdit* value;
    QLineEdit* rangeEnd;
  };
  void EnableRow(const Row& row);

  std::filesystem::path programFolder_, deviceFolder_;
  RangeRows range_;
  QComboBox* device_;
  std::array<Row, kTextConditions> rows_{};
};

}  // namespace sifter::app
