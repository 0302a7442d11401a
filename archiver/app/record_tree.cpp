/*
 * Shows the recorded-data model as tree items and passes ticks back to it. A load clears the
 * items, lets a builder refill the model and then makes one item for each node. The items hold
 * plain pointers to the model's nodes, so they must not outlive a rebuild. Ticks go to the model
 * first, and the items then copy the states it worked out.
 */
#include "archiver/app/record_tree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

#include "archiver/app/record_tree_builders.h"
#include "skinctl/splash_screen_ex.h"

namespace archiver {
namespace {

constexpr int kNodeRole = Qt::UserRole;

// The pointer is borrowed: the model owns the node. A null item gives null, so callers can pass on
// what itemAt or a search returned.
TreeNode* NodeOf(const QTreeWidgetItem* item) {
  return item ? static_cast<TreeNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

Qt::CheckState CheckStateOf(int state) {
  return state == kTicked ? Qt::Checked : state == kPartlyTicked ? Qt::PartiallyChecked : Qt::Unchecked;
}

// An item does not count as below itself, which is why ToggleItem tests for the item separately.
bool IsBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
  for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// Recurses through the children, so one call builds the whole branch. A missing drive's item is
// disabled and gets no check state, and without one Qt draws no check box.
void AddItems(QTreeWidgetItem* item, TreeNode* node) {
  item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
  item->setText(0, QString::fromStdString(node->label));
  // The check images follow the model alone: Qt does not tick them itself.
  item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
  if (node->missingDrive) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  else item->setCheckState(0, CheckStateOf(node->state));
  for (const auto& child : node->children) AddItems(new QTreeWidgetItem(item), child.get());
}

// The "Wait.." window of a long build, on the window's thread.
class WaitWindow {
 public:
  WaitWindow() : splash_(new skinctl::CSplashScreenEx) {
    splash_->Create(nullptr, "Wait..", 0, 0x0F);
    splash_->SetTextFont("Impact", 100, 0);
    splash_->SetTextRect(QRect(20, 34, 220, 22));
    splash_->SetTextColor(0xFFFFFF);
    splash_->SetTextFormat(0x25);
    splash_->Show();
  }
  ~WaitWindow() {
    splash_->Hide();
    splash_->Destroy();
  }
  void SetText(const std::string& text) {
    splash_->SetText(text);
    // The build blocks this thread, so pending events are handled here to get the new text
    // painted. User input is held back, so that no click reaches the tree while the model is half
    // built.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  skinctl::CSplashScreenEx* splash_;
};

}  // namespace

CRecordTree::CRecordTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
}

template <typename Build>
void CRecordTree::Rebuild(Build build) {
  // The items go first because the builders empty the model, which would leave their node pointers
  // dangling while events are still handled during the build.
  clear();
  {
    // The inner block closes the wait window before the items are made.
    WaitWindow wait;
    build([&](const std::string& path) { wait.SetText(path); });
  }
  for (const auto& root : model_.roots()) AddItems(new QTreeWidgetItem(this), root.get());
}

void CRecordTree::LoadFromIndexes(bool volumeView) {
  Rebuild([&](const WaitText& wait) { archiver::LoadFromIndexes(model_, volumeView, wait); });
}

void CRecordTree::LoadFromVolumes() {
  Rebuild([&](const WaitText& wait) { archiver::LoadFromVolumes(model_, wait); });
}

// Refreshes every item, as a period selection can change nodes anywhere in the tree. Missing
// drives are passed over so that they do not gain a check box.
void CRecordTree::ShowStates() {
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if (const TreeNode* node = NodeOf(*it); node && !node->missingDrive)
      (*it)->setCheckState(0, CheckStateOf(node->state));
}

void CRecordTree::SelectByPeriod(const tagPERIOD_POINT& from, const tagPERIOD_POINT& to) {
  model_.SelectByPeriod(from, to);
  ShowStates();
}

void CRecordTree::ToggleItem(QTreeWidgetItem* item) {
  TreeNode* node = NodeOf(item);
  if (!node || node->missingDrive) return;
  // The model must change first, since the loops below only copy its states. The iterator visits
  // an item's descendants directly after it, so the first loop can stop at the first item outside
  // the branch.
  model_.Toggle(node);
  // A tick changes only the item, what lies below it and its parents.
  for (QTreeWidgetItemIterator it(item); *it && (*it == item || IsBelow(*it, item)); ++it)
    (*it)->setCheckState(0, CheckStateOf(NodeOf(*it)->state));
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
    parent->setCheckState(0, CheckStateOf(NodeOf(parent)->state));
}

// Goes down one level per label and takes the first sibling whose text matches exactly. An empty
// path gives null, as does a label that is not found.
QTreeWidgetItem* CRecordTree::FindItem(const std::vector<std::string>& labels) const {
  QTreeWidgetItem* found = nullptr;
  for (const std::string& label : labels) {
    const int count = found ? found->childCount() : topLevelItemCount();
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < count && !next; ++i) {
      QTreeWidgetItem* c = found ? found->child(i) : topLevelItem(i);
      if (c->text(0).toStdString() == label) next = c;
    }
    if (!next) return nullptr;
    found = next;
  }
  return found;
}

QRect CRecordTree::CheckRect(QTreeWidgetItem* item) const {
  const QModelIndex index = indexFromItem(item);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  // The style reserves room for a check image only when this feature is set; without it the
  // rectangle would not match the painted one.
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text(0);
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void CRecordTree::mousePressEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  if (item && event->button() == Qt::LeftButton && CheckRect(item).contains(event->position().toPoint()))
    ToggleItem(item);
  // The base class still gets the click, for selecting and expanding. It does not tick the item a
  // second time, because AddItems took away the user-checkable flag.
  QTreeWidget::mousePressEvent(event);
}

}  // namespace archiver
