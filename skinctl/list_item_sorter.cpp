/*
 * Reorders a list's top-level rows by reading the texts of one column, asking SortOrder for the
 * order and moving the items themselves.
 */
#include "skinctl/list_item_sorter.h"

#include <QTreeWidget>
#include <string>
#include <vector>

#include "skinctl/list_sort.h"

namespace skinctl {

CListItemSorter::CListItemSorter(QTreeWidget& list, int column) : list_(list), column_(column) {}

void CListItemSorter::Sort(bool ascending, int kind) {
  const int rows = list_.topLevelItemCount();
  std::vector<std::string> texts;
  texts.reserve(rows);
  for (int row = 0; row < rows; ++row)
    texts.push_back(list_.topLevelItem(row)->text(column_).toStdString());
  const std::vector<int> order = SortOrder(texts, ascending ? kind : -kind);
  std::vector<QTreeWidgetItem*> items;
  items.reserve(rows);
  // Taking from the bottom leaves the remaining row numbers valid but stores the items reversed:
  // of 3 rows, row 0 is items[2]. The list no longer owns a taken item until addTopLevelItems
  // gives it back, so each must enter `sorted` exactly once.
  for (int row = rows - 1; row >= 0; --row) items.push_back(list_.takeTopLevelItem(row));
  QList<QTreeWidgetItem*> sorted;
  for (int index : order) sorted.append(items[rows - 1 - index]);
  list_.addTopLevelItems(sorted);
}

}  // namespace skinctl
