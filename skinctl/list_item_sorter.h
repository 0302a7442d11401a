#pragma once
// CListItemSorter: sorts the rows of a list by the text of one column, as
// integers, decimals, text, text without regard to case, or dates and times
// (kinds 1 to 5, see list_sort.h). Rows keep their own data; equal rows keep
// their order.

class QTreeWidget;

namespace skinctl {

class CListItemSorter {
 public:
  CListItemSorter(QTreeWidget& list, int column);
  // The sort parameter is the kind when ascending, minus the kind otherwise.
  void Sort(bool ascending, int kind);

 private:
  QTreeWidget& list_;
  int column_;
};

}  // namespace skinctl
