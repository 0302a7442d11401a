#pragma once
// CMainFrame: the log viewer's window "Chronicle": the tree of groups and
// record types on the left and the paged list on the right, both laid out by
// the skin file; a toolbar with the page selector, the menus with the skin's
// texts, the search dialog, and the double click that hands a record to a
// player.

#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/gatekeep/user_info.h"
#include "journal/journal_doc.h"
#include "journal/paging.h"

class QAction;
class QComboBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace journal {

class CSearchDlg;

// The main list's paging and highlight state.
struct ListState {
  int rowsPerPage = 10;
  int firstIndex = 0;
  int currentCode = 0;
  bool highlight = false;
  int highlightRow = 0;
  int highlightColumns = 0;
  int target = -1;  // 1 the event player, 2 the playback program
};

class CMainFrame : public QMainWindow {
 public:
  CMainFrame(CJournalDoc& doc, const dvr::gatekeep::USERINFO& user,
             std::filesystem::path programs);
  ~CMainFrame() override;

  // Selects the tree item of the code (0: the root); false when there is none.
  bool SelectCode(int code);
  // Rows per page 10, 20, ... 120.
  void SetRowsPerPage(int rows);
  void SetTarget(int target);
  void PreviousPage();
  void NextPage();
  void ChoosePage(int entry);
  // A search hit of record `index` of type `code`: its page, its row lit.
  void ShowSearchHit(int code, int index);
  // The double click on row `row` of the list.
  void HandOffRow(int row);
  void OpenSearch();
  // The About box, modal (F1; no menu item).
  void ShowAbout();
  static QString AboutText();
  // The Open command: the file dialog, then OpenLogFile.
  void OnOpenLogFile();
  // The file becomes its group's data or back data file, as its header and
  // extension say; it is read when an item of that group is chosen next.
  void OpenLogFile(const std::filesystem::path& file);

  QTreeWidget* tree() const { return tree_; }
  QTreeWidget* list() const { return list_; }
  QComboBox* pageCombo() const { return pages_; }
  const ListState& listState() const { return state_; }
  PageEnables pageEnables() const;
  // The search dialog of the mode (log or event search) once opened.
  CSearchDlg* searchDialog() const { return search_.get(); }
  // The hand-off flag of a record type (0 when the skin has none for it).
  int HandOffFlag(int code) const;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildTree();
  void OnSelChanged(QTreeWidgetItem* item);
  void LoadView(int kind, int code);
  void FillRows(int kind, int code);
  void SetPageCombo(int pages, int selected, bool enabled);
  void SetPageEnables(PageEnables enables);
  void SetCommandEnables(bool open, bool search, bool reload, bool targets);
  void Reload();

  CJournalDoc& doc_;
  dvr::gatekeep::USERINFO user_;
  std::filesystem::path programs_;
  ListState state_;
  std::vector<std::vector<int>> popupFlags_;
  QTreeWidget* tree_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QComboBox* pages_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QAction* open_ = nullptr;
  QAction* searchAction_ = nullptr;
  QAction* reload_ = nullptr;
  QAction* previous_ = nullptr;
  QAction* next_ = nullptr;
  QAction* eventPlayer_ = nullptr;
  QAction* replay_ = nullptr;
  std::unique_ptr<CSearchDlg> search_;
};

}  // namespace journal
