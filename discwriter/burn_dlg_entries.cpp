// CBurnDlg: the entry list, its sizes and the total of the ticked entries.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>

#include "discwriter/burn_dlg.h"
#include "discwriter/busy_splash.h"
#include "platform/disc/entry_size.h"

namespace {

// One KB is 1000 bytes here, so 2500 bytes show as 2.500 KB.
QString SizeText(uint64_t bytes) {
  return QString::asprintf(" %7.3f KB", static_cast<double>(bytes) * 0.001);
}

}  // namespace

void CBurnDlg::SetUpList() {
  entries_->setColumnCount(2);
  entries_->setRootIsDecorated(false);
  entries_->setIconSize(QSize(16, 16));
  entries_->setHeaderLabels({"Nazwa ", "Rozmiar    "});
  entries_->headerItem()->setTextAlignment(0, Qt::AlignCenter);
  entries_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  entries_->setColumnWidth(0, 350);
  entries_->setColumnWidth(1, 100);
}

// The row and its size are added as a pair, because sizes_ is matched to the rows by index alone.
// The path goes into column 0 unchanged, where TickedPaths reads it back.
void CBurnDlg::AddEntry(const std::string& path) {
  const bool folder = disc::IsFolder(path);
  const uint64_t size = disc::GetEntrySize(path);
  // Filling the row would signal itemChanged and recompute the total before sizes_ has the new
  // size. The total is therefore worked out once, at the end.
  const QSignalBlocker quiet(entries_);
  auto* row = new QTreeWidgetItem(entries_);
  row->setText(0, QString::fromStdString(path));
  row->setIcon(0, style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
  row->setText(1, SizeText(size));
  row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  row->setCheckState(0, Qt::Checked);
  sizes_.push_back(size);
  RecomputeTotal();
}

void CBurnDlg::RecomputeTotal() {
  total_ = 0;
  // Both counts bound the loop, so a row without a recorded size is left out and no index runs
  // past sizes_.
  for (int i = 0; i < entries_->topLevelItemCount() && i < static_cast<int>(sizes_.size()); ++i)
    if (entries_->topLevelItem(i)->checkState(0) == Qt::Checked) total_ += sizes_[i];
  ShowTotal();
}

void CBurnDlg::ShowTotal() {
  // The total is shown in millions of bytes: 1500000 gives 1.500 MB.
  totalLabel_->setText(QString::asprintf(" %7.3f MB", static_cast<double>(total_) * 0.000001));
}

void CBurnDlg::OnAddFile() {
  const QString file =
      QFileDialog::getOpenFileName(this, "File to select", "*.*", "All files (*.*)");
  // An empty name means the chooser was cancelled, and the list stays as it is.
  if (file.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  AddEntry(file.toStdString());
  QApplication::restoreOverrideCursor();
}

void CBurnDlg::OnAddFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, "Select backup folder");
  if (folder.isEmpty()) return;
  // Working out the size of a folder can take a while, so the splash stays up until AddEntry
  // returns.
  EnableBusySplash(true);
  ShowBusySplash(this);
  AddEntry(folder.toStdString());
  HideBusySplash();
}

void CBurnDlg::OnRemove() {
  QTreeWidgetItem* row = entries_->currentItem();
  if (!row) return;
  // The index has to be read before the row is deleted, as it is needed afterwards to find the
  // matching size.
  const int index = entries_->indexOfTopLevelItem(row);
  {
    // Keeps the list's signals quiet while it has one row fewer than sizes_ has entries.
    const QSignalBlocker quiet(entries_);
    delete row;
  }
  // Erasing at the same index moves the later sizes up with their rows: from 10, 20, 30, removing
  // row 1 leaves 10, 30.
  if (index >= 0 && index < static_cast<int>(sizes_.size())) sizes_.erase(sizes_.begin() + index);
  RecomputeTotal();
}

// Gives the paths in list order, and an empty vector when nothing is ticked.
std::vector<std::string> CBurnDlg::TickedPaths() const {
  std::vector<std::string> paths;
  for (int i = 0; i < entries_->topLevelItemCount(); ++i)
    if (entries_->topLevelItem(i)->checkState(0) == Qt::Checked)
      paths.push_back(entries_->topLevelItem(i)->text(0).toStdString());
  return paths;
}
