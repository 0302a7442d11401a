#pragma once
// CBookmarkDlg: the list of the open database's bookmarks (number, camera,
// time), sorted by a header click, with skin buttons to jump to the
// selected bookmark (94, or a double click on its row), delete it (95, the
// files are written back) and close (96).

#include <QDialog>
#include <QImage>
#include <memory>

#include "replay/bookmark_list.h"
#include "replay/ui/dialog_buttons.h"
#include "skinctl/skin_list_ctrl.h"

namespace replay {

class CReplayDlg;

enum BookmarkItem : int {
  kItemBookmarkBack = 92, kItemBookmarkList = 93, kItemBookmarkJump = 94, kItemBookmarkDelete = 95,
  kItemBookmarkClose = 96, kItemBookmarkListImages = 179,
};

class CBookmarkDlg : public QDialog {
 public:
  CBookmarkDlg(CReplayDlg& main, QWidget* parent);
  ~CBookmarkDlg() override;

  void LoadBookmarks();
  // Removes the selected row and writes the files back.
  void DeleteSelected();
  // Jumps to the selected row's frame; false (with its message) when refused.
  bool JumpToBookmark();
  void SortByColumn(int column);

  skinctl::CSkinListCtrl& list() { return list_; }
  const CBookmarkList& bookmarks() const { return bookmarks_; }
  bool ascending() const { return ascending_; }
  int sortedColumn() const { return sortedColumn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const tagBOOKMARK* SelectedRecord() const;
  void Renumber();

  CReplayDlg& main_;
  QImage skin_;
  skinctl::CSkinListCtrl list_;
  CBookmarkList bookmarks_;
  bool ascending_ = false;
  int sortedColumn_ = -1;
  CDialogButtons buttons_{kItemBookmarkJump, kItemBookmarkDelete, kItemBookmarkClose};
};

}  // namespace replay
