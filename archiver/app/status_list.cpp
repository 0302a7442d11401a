/*
 * Shows the rows that CStatusRows keeps and passes on to the log the texts it returns. AddRow
 * changes the row model first and then brings the widget into line with it, touching only the last
 * shown row and the new ones.
 */
#include "archiver/app/status_list.h"

#include <QHeaderView>

#include "archiver/app/skin_controls.h"
#include "platform/facekit/list_images.h"
#include "skinctl/builder_font.h"

namespace archiver {
namespace {

constexpr int kListItem = 10, kListImagesItem = 64, kListId = 1039;

}  // namespace

void CStatusList::Create(QWidget* parent, const QImage& skin) {
  setHeaderLabels({"Status", "Kamera", "Item Name", "Kamera"});
  setRootIsDecorated(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Without this the last column would stretch to fill the list and not keep its width of 100.
  header()->setStretchLastSection(false);
  setFont(facekit::ToQFont(skinctl::FallbackFont()));
  const std::optional<facekit::ListImages> images = facekit::ListImagesOfItem(kListImagesItem);
  skinctl::CSkinListCtrl::Create(skinctl::kStyleBorder | skinctl::kStyleVScroll | skinctl::kStyleHScroll,
                                 SkinPlacement(kListItem), parent, kListId, skin,
                                 images ? skinctl::AllSources(*images) : skinctl::ListSources{});
  const int widths[] = {190, 150, 250, 100};
  for (int column = 0; column < 4; ++column) setColumnWidth(column, widths[column]);
}

void CStatusList::AddRow(int kind, const std::string& first, const std::string& second) {
  if (const auto logged = rows_.Add(kind, first, second)) log_.Write(*logged, std::time(nullptr));
  const std::vector<StatusRow>& rows = rows_.rows();
  // Fewer rows in the model than on screen means it has dropped some, so the list is emptied and
  // filled again below.
  if (size_t(topLevelItemCount()) > rows.size()) clear();
  // Only the last row changes, or rows are appended.
  if (topLevelItemCount() > 0) {
    QTreeWidgetItem* last = topLevelItem(topLevelItemCount() - 1);
    const StatusRow& row = rows[size_t(topLevelItemCount() - 1)];
    last->setText(0, QString::fromStdString(row.status));
    last->setText(1, QString::fromStdString(row.camera));
  }
  // Has to be taken before the loop, which makes both counts equal.
  const bool appended = size_t(topLevelItemCount()) < rows.size();
  for (size_t i = size_t(topLevelItemCount()); i < rows.size(); ++i)
    new QTreeWidgetItem(this, {QString::fromStdString(rows[i].status), QString::fromStdString(rows[i].camera)});
  if (appended) {
    // Selecting and scrolling only after an append leaves the user's place in the list alone when
    // a row is just rewritten.
    QTreeWidgetItem* last = topLevelItem(topLevelItemCount() - 1);
    setCurrentItem(last);
    scrollToItem(last);
  }
}

}  // namespace archiver
