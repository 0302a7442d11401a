/*
 * Applies parsed column specs to a tree widget's header: captions, widths and alignment, matched
 * by position.
 */
#include "journal/skin_columns.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace journal {

namespace {

Qt::Alignment AlignmentOf(ColumnSpec::Align align) {
  switch (align) {
    case ColumnSpec::Align::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnSpec::Align::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnSpec::Align::Right: break;
  }
  // Right is also the result for a value outside the enum.
  return Qt::AlignRight | Qt::AlignVCenter;
}

}  // namespace

void InsertSkinColumns(QTreeWidget* list, const std::vector<ColumnSpec>& specs) {
  // The count comes first so that the columns exist when their widths are set.
  list->setColumnCount(static_cast<int>(specs.size()));
  QStringList captions;
  for (const ColumnSpec& spec : specs) captions << QString::fromStdString(spec.caption);
  list->setHeaderLabels(captions);
  for (int c = 0; c < static_cast<int>(specs.size()); ++c) {
    list->setColumnWidth(c, specs[c].width);
    // Sets the header cell's alignment; the rows' cells are not changed here.
    list->headerItem()->setTextAlignment(c, AlignmentOf(specs[c].align));
  }
}

}  // namespace journal
