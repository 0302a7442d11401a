/*
 * Keeps tool tips beside a flat tree widget and shows them on hover. Tips are stored by cell
 * position, not in the items, so they do not follow a row that moves. A tool tip event reaches
 * viewportEvent, which finds the cell under the mouse through TipAt and GetCellTip.
 */
#include "sifter/app/cell_tip_list.h"

#include <QHelpEvent>
#include <QToolTip>

namespace sifter::app {
namespace {

constexpr int kTipWidth = 1000;

// Unique for columns 0 to 99: row 2, column 5 gives 205, but column 100 of row 1 would share 200
// with row 2, column 0.
int KeyOf(int row, int column) { return row * 100 + column; }

}  // namespace

CCellTipListCtrl::CCellTipListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CCellTipListCtrl::SetCellTip(int row, int column, const std::string& text) {
  tips_[KeyOf(row, column)] = text;
}

std::string CCellTipListCtrl::GetCellTip(int row, int column) const {
  const auto found = tips_.find(KeyOf(row, column));
  return found == tips_.end() ? std::string() : found->second;
}

// Calling clear() alone would leave the old tips to appear on new rows at the same positions.
void CCellTipListCtrl::DeleteAllItems() {
  clear();
  tips_.clear();
}

std::string CCellTipListCtrl::TipAt(QPoint viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  if (!index.isValid()) return {};
  return GetCellTip(index.row(), index.column());
}

bool CCellTipListCtrl::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const std::string tip = TipAt(help->pos());
  if (tip.empty()) {
    // Takes away the tip of the cell the mouse came from.
    QToolTip::hideText();
  } else {
    // Wide texts wrap only at this width.
    const QString html = QStringLiteral("<div style='max-width:%1px'>%2</div>")
                             .arg(kTipWidth)
                             .arg(QString::fromStdString(tip).toHtmlEscaped());
    // The tip was HTML-escaped above, so a "<" in it shows as a character.
    QToolTip::showText(help->globalPos(), html, viewport());
  }
  return true;
}

}  // namespace sifter::app
