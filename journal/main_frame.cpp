/*
 * Drives the log window from the numeric code stored in each tree item: 0 for the root, multiples
 * of 100 for groups, other values for record types. A selection loads the group's data when the
 * group changes, sets the page controls and state_, then has LoadView build the columns and
 * FillRows the rows. Paging and search hits update state_ and refill the same list. FillRows reads
 * the page start and highlight from state_, so these must be set first. The document is held by
 * reference and must outlive the frame.
 */
#include "journal/main_frame.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include "journal/event_search_dlg.h"
#include "journal/hand_off.h"
#include "journal/log_search_dlg.h"
#include "journal/menu_choices.h"
#include "journal/opened_file.h"
#include "journal/record_columns.h"
#include "journal/remote_clip.h"
#include "journal/skin_columns.h"

namespace journal {

namespace {

constexpr int kCodeRole = Qt::UserRole;
constexpr int kRootView = 1;
constexpr int kGroupView = 2;
constexpr int kRecordView = 3;
// The highlight of a search hit: black on light blue.
const QColor kHitBackground(128, 128, 255);

// Group codes are 100, 200 and so on up to 1000; 305 is a record type in group 3.
bool IsGroupCode(int code) { return code >= 100 && code <= 1000 && code % 100 == 0; }

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The views' images: a record type without and with the hand-off (0, 1),
// the root and the groups (2, and 3 while selected).
QIcon TypeIcon(bool handOff) {
  return QApplication::style()->standardIcon(handOff ? QStyle::SP_MediaPlay : QStyle::SP_FileIcon);
}

QIcon GroupIcon() {
  QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
  // Qt uses the Selected pixmap while the item is selected, so the folder opens without any code
  // reacting to the selection.
  icon.addPixmap(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
  return icon;
}

}  // namespace

// The order of the steps matters: the saved row count is read before BuildMenus ticks the matching
// entry, the toolbar comes before the menus that reuse its actions, and the popup flags are loaded
// before BuildTree asks for them through HandOffFlag.
CMainFrame::CMainFrame(CJournalDoc& doc, const dvr::gatekeep::USERINFO& user,
                       std::filesystem::path programs)
    : doc_(doc), user_(user), programs_(std::move(programs)) {
  const MenuChoices choices = ReadMenuChoices();
  state_.rowsPerPage = choices.rows();
  setWindowTitle("Chronicle");
  auto* splitter = new QSplitter(this);
  tree_ = new QTreeWidget(splitter);
  tree_->setHeaderHidden(true);
  list_ = new QTreeWidget(splitter);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  splitter->addWidget(tree_);
  splitter->addWidget(list_);
  splitter->setSizes({150, 850});
  setCentralWidget(splitter);
  BuildToolBar();
  BuildMenus();
  statusBar()->showMessage("Ready");
  for (int group = 1; group <= doc_.groupCount(); ++group)
    popupFlags_.push_back(doc_.skin().PopupFlags(group));
  BuildTree();
  auto* about = new QAction(this);
  about->setShortcut(Qt::Key_F1);
  connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
  addAction(about);
  SetTarget(choices.target());
  SetCommandEnables(false, false, false, false);
  SetPageEnables({});
  // Connected after the tree is built, so filling it cannot trigger OnSelChanged on a half-built
  // window.
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnSelChanged(item); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { HandOffRow(list_->indexOfTopLevelItem(item)); });
  resize(1000, 600);
}

// The search is stopped first, while the dialog and the list that receive its hits still exist.
// The choices are then saved as menu command numbers: 30 rows give kRowsCommandFirst + 2, and
// target 2 gives kTargetCommandEventPlayer + 1.
CMainFrame::~CMainFrame() {
  doc_.StopSearch();
  WriteMenuChoices({kRowsCommandFirst + state_.rowsPerPage / 10 - 1,
                    kTargetCommandEventPlayer + state_.target - 1});
}

void CMainFrame::BuildToolBar() {
  QToolBar* bar = toolBar_ = addToolBar("Tool");
  open_ = bar->addAction("Open", this, [this] { OnOpenLogFile(); });
  reload_ = bar->addAction("Reload", this, [this] { Reload(); });
  bar->addSeparator();
  previous_ = bar->addAction("<", this, [this] { PreviousPage(); });
  pages_ = new QComboBox(bar);
  pages_->setFixedWidth(150);
  bar->addWidget(pages_);
  // The activated signal comes from a user's choice and not from setCurrentIndex, so ChoosePage
  // can set the index without calling itself again.
  connect(pages_, &QComboBox::activated, this, [this](int entry) { ChoosePage(entry); });
  next_ = bar->addAction(">", this, [this] { NextPage(); });
  eventPlayer_ = bar->addAction("Clip");
  // The toolbar shows the icon text; setting it explicitly keeps the short label there when
  // BuildMenus gives the same action the skin's longer text.
  eventPlayer_->setIconText("Clip");
  replay_ = bar->addAction("Replay");
  replay_->setIconText("Replay");
  // The group is exclusive, so checking one player unchecks the other.
  auto* targets = new QActionGroup(this);
  for (QAction* a : {eventPlayer_, replay_}) {
    a->setCheckable(true);
    targets->addAction(a);
  }
  // triggered is not emitted by setChecked, so SetTarget can update both buttons without being
  // called back.
  connect(eventPlayer_, &QAction::triggered, this, [this] { SetTarget(kTargetEventPlayer); });
  connect(replay_, &QAction::triggered, this, [this] { SetTarget(kTargetReplay); });
}

void CMainFrame::BuildMenus() {
  const CSkinFile& skin = doc_.skin();
  QMenu* file = menuBar()->addMenu(Q(skin.Text("MAIN MENU", "File")));
  file->addAction(open_);
  open_->setText(Q(skin.Text("SUB MENU", "Open")));
  open_->setIconText("Open");
  open_->setShortcut(QKeySequence::Open);
  searchAction_ = file->addAction(Q(skin.Text("SUB MENU", "Szukaj")), this, [this] { OpenSearch(); });
  file->addAction(Q(skin.Text("SUB MENU", "Exit")), this, [this] { close(); });
  QMenu* view = menuBar()->addMenu(Q(skin.Text("MAIN MENU", "View")));
  QMenu* rows = view->addMenu(Q(skin.Text("SUB MENU", "Printing Data Setting")));
  auto* rowGroup = new QActionGroup(this);
  for (int n = 10; n <= 120; n += 10) {
    QAction* a = rows->addAction(Q(skin.Text("SUB_SUB MENU", std::to_string(n) + " Print")), this,
                                 [this, n] { SetRowsPerPage(n); });
    a->setCheckable(true);
    a->setChecked(n == state_.rowsPerPage);
    rowGroup->addAction(a);
  }
  QAction* tool = view->addAction(Q(skin.Text("SUB MENU", "Tool")));
  QAction* state = view->addAction(Q(skin.Text("SUB MENU", "State view")));
  // Both bars start visible and their entries checked; the connection is made after setChecked, so
  // it acts on later toggles.
  for (auto [action, bar] : {std::pair<QAction*, QWidget*>{tool, toolBar_}, {state, statusBar()}}) {
    action->setCheckable(true);
    action->setChecked(true);
    connect(action, &QAction::toggled, bar, &QWidget::setVisible);
  }
  view->addAction(eventPlayer_);
  eventPlayer_->setText(Q(skin.Text("SUB MENU", "popup window")));
  view->addAction(replay_);
  replay_->setText(Q(skin.Text("SUB MENU", "DVR replay")));
}

// In each group the first entry gives the group's own code and caption, and the following ones
// describe its record types as code, access field and caption. A group without entries gets no
// item.
void CMainFrame::BuildTree() {
  const CSkinFile& skin = doc_.skin();
  auto* root = new QTreeWidgetItem(tree_, {skin.mode() == kEventMode ? "EVENT DATA" : "LOG DATA"});
  root->setData(0, kCodeRole, 0);
  root->setIcon(0, GroupIcon());
  for (int group = 1; group <= doc_.groupCount(); ++group) {
    const std::vector<std::string> entries = skin.GroupEntries(group);
    if (entries.empty()) continue;
    const auto head = SplitFields(entries[0], 2);
    // A head without a caption falls back to showing its code.
    auto* groupItem = new QTreeWidgetItem(root, {Q(head.size() > 1 ? head[1] : head[0])});
    groupItem->setData(0, kCodeRole, std::atoi(head[0].c_str()));
    groupItem->setIcon(0, GroupIcon());
    for (size_t k = 1; k < entries.size(); ++k) {
      const auto fields = SplitFields(entries[k], 4);
      if (fields.size() < 3) continue;
      // In log mode an entry is hidden unless its access field contains the document's access
      // text; event mode shows them all. The group item stays even when all its children are
      // hidden.
      if (skin.mode() == kLogMode && fields[1].find(doc_.access()) == std::string::npos) continue;
      const int code = std::atoi(fields[0].c_str());
      auto* child = new QTreeWidgetItem(groupItem, {Q(fields[2])});
      child->setData(0, kCodeRole, code);
      child->setIcon(0, TypeIcon(HandOffFlag(code) == 1));
      if (HandOffFlag(code) == 1) child->setToolTip(0, "Opens in the player");
    }
  }
  root->setExpanded(true);
  for (int i = 0; i < root->childCount(); ++i) root->child(i)->setExpanded(true);
}

// The code splits into group and position: 305 is group 3, entry 5, read from popupFlags_[2][4].
// Group codes have position 0 and so give 0, as does a position beyond the skin's flags.
int CMainFrame::HandOffFlag(int code) const {
  const int group = code / 100;
  const int sub = code % 100;
  if (group < 1 || group > static_cast<int>(popupFlags_.size()) || sub < 1) return 0;
  const std::vector<int>& flags = popupFlags_[group - 1];
  return sub <= static_cast<int>(flags.size()) ? flags[sub - 1] : 0;
}

bool CMainFrame::SelectCode(int code) {
  QTreeWidgetItemIterator it(tree_);
  for (; *it; ++it)
    if ((*it)->data(0, kCodeRole).toInt() == code) {
      // Setting the item that is already current emits no signal, so the handler is called
      // directly to make the view refresh anyway.
      if (tree_->currentItem() == *it)
        OnSelChanged(*it);
      else
        tree_->setCurrentItem(*it);
      return true;
    }
  return false;
}

void CMainFrame::OnSelChanged(QTreeWidgetItem* item) {
  // Qt passes null when the tree has no current item left.
  if (!item) return;
  const int code = item->data(0, kCodeRole).toInt();
  if (code == 0) {
    state_.currentCode = 0;
    LoadView(kRootView, 0);
    SetPageEnables({});
    SetCommandEnables(false, false, false, false);
    SetPageCombo(0, 0, false);
    // Forgetting the current group makes the next choice of a group or record type load its data
    // again. Reload, OpenLogFile and SetRowsPerPage all come through here by selecting code 0.
    doc_.SetCurrentGroup(0);
    return;
  }
  const int group = code / 100;
  // Moving between items of the same group keeps the records already loaded.
  if (group != doc_.currentGroup()) {
    doc_.LoadGroup(group);
    doc_.LoadComboItems(group);
    doc_.SetCurrentGroup(group);
  }
  if (IsGroupCode(code)) {
    state_.currentCode = code;
    LoadView(kGroupView, code);
    SetPageEnables({});
    SetCommandEnables(true, true, true, false);
    SetPageCombo(0, 0, false);
    return;
  }
  // A record type opens on its last page, and the selector, buttons and first index all come from
  // this one result so that they agree.
  const OpenedPage page = OpenLastPage(doc_.RecordCount(code), state_.rowsPerPage);
  SetPageCombo(page.pages, page.selected, page.comboEnabled);
  SetPageEnables(page.enables);
  state_.currentCode = code;
  state_.firstIndex = page.firstIndex;
  state_.highlight = false;
  LoadView(kRecordView, code);
  // The player choice is offered in log mode only, because the event mode hand-off takes no
  // target.
  SetCommandEnables(true, true, true, doc_.skin().mode() == kLogMode);
}

// Rebuilds the columns for the kind of view and then fills the rows. A page change keeps the same
// columns and so calls FillRows alone.
void CMainFrame::LoadView(int kind, int code) {
  list_->clear();
  const CSkinFile& skin = doc_.skin();
  if (kind == kRootView) InsertSkinColumns(list_, skin.ItemColumns(0));
  if (kind == kGroupView) InsertSkinColumns(list_, skin.GroupViewColumns());
  if (kind == kRecordView) {
    const auto columns = skin.ItemColumns(code);
    InsertSkinColumns(list_, columns);
    // In log mode a highlighted row is coloured across all the columns of its record type.
    if (skin.mode() == kLogMode) state_.highlightColumns = static_cast<int>(columns.size());
  }
  FillRows(kind, code);
}

void CMainFrame::FillRows(int kind, int code) {
  list_->clear();
  const CSkinFile& skin = doc_.skin();
  if (kind == kRootView) {
    for (int group = 1; group <= doc_.groupCount(); ++group) {
      const auto fields = SplitFields(skin.Text("LOGDATA_" + std::to_string(group), "Data_1"), 2);
      auto* row = new QTreeWidgetItem(list_, {Q(fields.size() > 1 ? fields[1] : std::string())});
      row->setIcon(0, TypeIcon(false));
    }
    return;
  }
  if (kind == kGroupView) {
    const auto entries = skin.GroupEntries(code / 100);
    for (size_t k = 1; k < entries.size(); ++k) {
      const auto fields = SplitFields(entries[k]);
      if (fields.size() < 2) continue;
      if (skin.mode() == kLogMode && fields[1].find(doc_.access()) == std::string::npos) continue;
      QStringList texts;
      // The first two fields, the code and the access field, are not shown. These rows carry no
      // record index, and HandOffRow turns group views away before it would read one.
      for (size_t f = 2; f < fields.size(); ++f) texts << Q(fields[f]);
      new QTreeWidgetItem(list_, texts);
    }
    return;
  }
  const auto* records = doc_.Records(code);
  if (!records) return;
  const std::vector<int> kinds = skin.ColumnKinds(code);
  const SubKindTexts texts = skin.SubKindTexts();
  // The last page may be short: with 47 records, 10 rows per page and a first index of 40, the
  // loop stops at 47 after 7 rows.
  const int end = std::min(static_cast<int>(records->size()), state_.firstIndex + state_.rowsPerPage);
  for (int i = state_.firstIndex; i < end; ++i) {
    QStringList columns;
    for (const std::string& text : RecordColumns((*records)[i], kinds, texts)) columns << Q(text);
    auto* row = new QTreeWidgetItem(list_, columns);
    // The row keeps the record's index in the whole list rather than its place on the page, so
    // HandOffRow can find the record from any page.
    row->setData(0, kCodeRole, i);
    row->setIcon(0, TypeIcon(HandOffFlag(code) == 1));
    for (int c = 0; c < list_->columnCount(); ++c)
      row->setTextAlignment(c, Qt::Alignment(list_->headerItem()->textAlignment(c)));
    // The highlighted row is counted from the top of the page: with a first index of 20, record 23
    // is row 3.
    const int shown = i - state_.firstIndex;
    if (state_.highlight && shown == state_.highlightRow)
      for (int c = 0; c < std::min(state_.highlightColumns, list_->columnCount()); ++c) {
        row->setBackground(c, kHitBackground);
        row->setForeground(c, Qt::black);
      }
  }
}

// Pages are numbered from 1 in the captions but from 0 in the selection. With no pages the list
// stays empty and the selection is ignored.
void CMainFrame::SetPageCombo(int pages, int selected, bool enabled) {
  pages_->clear();
  for (int p = 1; p <= pages; ++p) pages_->addItem(QString("Str. %1").arg(p));
  if (pages > 0) pages_->setCurrentIndex(selected);
  pages_->setEnabled(enabled);
}

void CMainFrame::SetPageEnables(PageEnables enables) {
  previous_->setEnabled(enables.previous);
  next_->setEnabled(enables.next);
}

// The buttons themselves hold this state; there is no separate copy to keep in step.
PageEnables CMainFrame::pageEnables() const { return {previous_->isEnabled(), next_->isEnabled()}; }

void CMainFrame::SetCommandEnables(bool open, bool search, bool reload, bool targets) {
  open_->setEnabled(open);
  searchAction_->setEnabled(search);
  reload_->setEnabled(reload);
  eventPlayer_->setEnabled(targets);
  replay_->setEnabled(targets);
}

void CMainFrame::SetRowsPerPage(int rows) {
  // Rounds down to a multiple of ten and then limits the range: 37 becomes 30, 5 becomes 10 and
  // 500 becomes 120.
  state_.rowsPerPage = std::clamp(rows / 10 * 10, 10, 120);
  // The page list and first index were worked out for the old row count, so the view returns to
  // the root and the next record type computes them afresh.
  SelectCode(0);
}

void CMainFrame::SetTarget(int target) {
  state_.target = target;
  eventPlayer_->setChecked(target == kTargetEventPlayer);
  replay_->setChecked(target == kTargetReplay);
}

void CMainFrame::ChoosePage(int entry) {
  if (entry < 0 || entry >= pages_->count()) return;
  pages_->setCurrentIndex(entry);
  SetPageEnables(EnablesForPage(entry, pages_->count()));
  // Entries count from 0, so entry 2 at 20 rows per page starts at record 40.
  state_.firstIndex = entry * state_.rowsPerPage;
  // The highlight belongs to the search hit's page and would otherwise light the same row number
  // on this one.
  state_.highlight = false;
  FillRows(kRecordView, state_.currentCode);
}

void CMainFrame::PreviousPage() {
  if (pages_->currentIndex() > 0) ChoosePage(pages_->currentIndex() - 1);
}

void CMainFrame::NextPage() {
  if (pages_->currentIndex() + 1 < pages_->count()) ChoosePage(pages_->currentIndex() + 1);
}

// Shows the hit without moving the tree's selection. The current code is set here so that paging
// and double clicks act on the hit's record type, and the state must be complete before LoadView
// fills the list.
void CMainFrame::ShowSearchHit(int code, int index) {
  const HitPage page = PageOfHit(index, doc_.RecordCount(code), state_.rowsPerPage);
  SetPageCombo(page.pages, page.selected, true);
  SetPageEnables(page.enables);
  state_.firstIndex = page.firstIndex;
  state_.currentCode = code;
  state_.highlight = true;
  state_.highlightRow = page.row;
  state_.highlightColumns = 0;
  LoadView(kRecordView, code);
}

void CMainFrame::HandOffRow(int row) {
  if (row < 0 || row >= list_->topLevelItemCount()) return;
  const int code = state_.currentCode;
  // The root, groups and record types without the hand-off flag ignore the double click.
  if (code == 0 || IsGroupCode(code) || HandOffFlag(code) != 1) return;
  const auto* records = doc_.Records(code);
  const int index = list_->topLevelItem(row)->data(0, kCodeRole).toInt();
  // The stored index is checked against the document's present records, which may differ from
  // those the row was built from.
  if (!records || index < 0 || index >= static_cast<int>(records->size())) return;
  const int mode = doc_.skin().mode();
  if (mode != kLogMode && mode != kEventMode) return;
  const HandOffResult result = mode == kLogMode
                                   ? HandOffRecord((*records)[index], user_, state_.target, programs_)
                                   : HandOffToRemoteClip((*records)[index], user_, programs_);
  if (result == HandOffResult::Failed) statusBar()->showMessage("The player could not be reached");
}

// Loads the selected item's group again and returns to the root, so the list does not go on
// showing rows from the earlier load.
void CMainFrame::Reload() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  doc_.LoadGroup(item->data(0, kCodeRole).toInt() / 100);
  SelectCode(0);
}

void CMainFrame::OnOpenLogFile() {
  const QString file = QFileDialog::getOpenFileName(
      this, "Select File", "*.bak;*.dat;*.Log",
      "BackUp File (*.bak *.dat *.log *.BAK *.DAT *.LOG);;All files (*)");
  // Cancelling the file dialog gives an empty name and changes nothing.
  if (!file.isEmpty()) OpenLogFile(file.toStdString());
}

// Reads just the header to decide which group the file belongs to, then records the path in the
// skin. The records themselves are loaded later, when OnSelChanged sees a change of group. A file
// that does not open with result 2 leaves everything as it was.
void CMainFrame::OpenLogFile(const std::filesystem::path& file) {
  dvr::eventlog::CEventLogFile reader;
  reader.SetMode(dvr::eventlog::CEventLogFile::kReadMode);
  dvr::eventlog::tagLOGRECORD header{};
  if (reader.Open(file.string(), 0) != 2) return;
  reader.ReadHeader(header);
  reader.Close();
  const QTreeWidgetItem* selected = tree_->currentItem();
  // With the root or nothing selected this is 0, meaning no group.
  const int selectedGroup = selected ? selected->data(0, kCodeRole).toInt() / 100 : 0;
  const OpenedFilePlan plan =
      PlanOpenedFile(doc_.skin().mode(), static_cast<uint8_t>(header.siteKey[0]),
                     file.filename().string(), doc_.currentGroup(), selectedGroup, doc_.groupCount());
  const CSkinFile& skin = doc_.skin();
  if (plan.writeTreeOne) skin.SetGroupDataFile(false, 1, file.string());
  doc_.SetBackData(plan.flagGroup, plan.backData);
  // Group 0 in the plan means there is no path to write here.
  if (plan.writeGroup != 0) skin.SetGroupDataFile(plan.writeBack, plan.writeGroup, file.string());
  SelectCode(0);
}

void CMainFrame::ShowAbout() {
  QMessageBox::about(this, "About Journal", AboutText());
}

QString CMainFrame::AboutText() {
  return "Journal\nThe event log viewer of VardoDVR: the recorder's log and the station's event files.";
}

void CMainFrame::OpenSearch() {
  const int mode = doc_.skin().mode();
  if (mode != kLogMode && mode != kEventMode) return;
  // The old dialog is destroyed before the new one is built; assigning directly would construct
  // the new one while the old still existed.
  search_.reset();
  // Either dialog reports its hits through this callback. It captures the frame, which owns the
  // dialog through search_.
  auto showHit = [this](int code, int index) { ShowSearchHit(code, index); };
  if (mode == kLogMode)
    search_ = std::make_unique<CLogSearchDlg>(doc_, showHit);
  else
    search_ = std::make_unique<CEventSearchDlg>(doc_, showHit);
  // Shown without blocking, so the main window stays usable while the search dialog is open.
  search_->show();
}

}  // namespace journal
