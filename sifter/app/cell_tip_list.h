#pragma once
// CCellTipListCtrl: the result list, a report list whose cells each may
// carry a tool tip of their own (kept by row x 100 + column). Removing all
// rows also forgets every tip.

#include <QTreeWidget>
#include <map>
#include <string>

namespace sifter::app {

class CCellTipListCtrl : public QTreeWidget {
 public:
  explicit CCellTipListCtrl(QWidget* parent = nullptr);

  void SetCellTip(int row, int column, const std::string& text);
  // Empty when the cell has none.
  std::string GetCellTip(int row, int column) const;
  void DeleteAllItems();

  // The tip of the cell at a point of the list's viewport (empty: none).
  std::string TipAt(QPoint viewportPoint) const;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  std::map<int, std::string> tips_;
};

}  // namespace sifter::app
