/*
 * Shows the bookmarks read through the main window's engine and jumps to, deletes or sorts them.
 * Each row stores the index of its record in bookmarks_, and that index, not the row's position,
 * links the two, because sorting moves rows and leaves the records alone. Deleting brings both
 * back into one order before the files are written. The main window and its engine must outlive
 * the dialog, which reads them from its constructor on.
 */
#include "replay/ui/bookmark_dlg.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "replay/ui/replay_dlg.h"
#include "skinctl/list_item_sorter.h"
#include "skinctl/list_sort.h"

namespace replay {

namespace {

constexpr int kListId = 1072;
constexpr int kTextCameraNotPermitted = 61;
constexpr int kTextJumpFailed = 70;
// A header read at a bookmark's position must carry this marker for the jump to count.
constexpr uint16_t kFrameMarker = 0x0202;
constexpr int kRecordRole = Qt::UserRole;
// Indexed by column, so it needs one entry for each column of the list.
constexpr int kColumnKinds[] = {skinctl::kSortInteger, skinctl::kSortInteger, skinctl::kSortText};

void Say(int text) { win::MessageBox(facekit::GetSkinText(text), kWindowTitle, win::MB_OK); }

// The fields run from year to second with leading zeros, so comparing two rows as text gives their
// time order down to the second.
QString TimeText(const win::SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d  %d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return QString::fromLatin1(text);
}

}  // namespace

CBookmarkDlg::CBookmarkDlg(CReplayDlg& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), main_(main) {
  setObjectName("BookmarkDlg");
  setWindowTitle(kWindowTitle);
  QRect place, back;
  facekit::GetItemRect(kItemBookmarkBack, back);
  // The image's rectangle gives both place and size; without one the dialog only takes the item's
  // size.
  if (facekit::GetItemImageRect(kItemBookmarkBack, facekit::kImageExtra, place)) {
    setGeometry(place);
  } else {
    resize(back.size());
  }
  skin_ = facekit::GetSkinBitmap(kItemBookmarkBack);
  QRect area;
  facekit::GetItemRect(kItemBookmarkList, area);
  list_.setColumnCount(3);
  list_.setHeaderLabels({"Nr ", "Kamera", "Data i Czas"});
  list_.setRootIsDecorated(false);
  list_.setSelectionBehavior(QAbstractItemView::SelectRows);
  const std::optional<facekit::ListImages> images = facekit::ListImagesOfItem(kItemBookmarkListImages);
  list_.Create(skinctl::kStyleBorder | skinctl::kStyleVScroll | skinctl::kStyleHScroll, area, this, kListId, skin_,
               images ? skinctl::AllSources(*images) : skinctl::ListSources{});
  const int widths[] = {30, 50, 180};
  for (int column = 0; column < 3; ++column) list_.setColumnWidth(column, widths[column]);
  list_.header()->setStretchLastSection(false);
  list_.header()->setSectionsClickable(true);
  QObject::connect(list_.header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
  QObject::connect(&list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { JumpToBookmark(); });
  LoadBookmarks();
}

CBookmarkDlg::~CBookmarkDlg() = default;

// Starts afresh from the engine, so row i and record i agree until a sort. Cameras are stored from
// 0 and shown from 1: camera 2 appears as 3.
void CBookmarkDlg::LoadBookmarks() {
  list_.clear();
  bookmarks_.Load(main_.engine());
  const std::vector<tagBOOKMARK>& records = bookmarks_.records();
  for (size_t i = 0; i < records.size(); ++i) {
    auto* row = new QTreeWidgetItem(QStringList{QString::number(list_.topLevelItemCount() + 1),
                                                QString::number(records[i].camera + 1), TimeText(records[i].time)});
    row->setData(0, kRecordRole, static_cast<qulonglong>(i));
    list_.addTopLevelItem(row);
  }
}

// Returns null when no row is current or its index is out of range. The pointer leads into
// bookmarks_, so don't keep it across LoadBookmarks or Renumber.
const tagBOOKMARK* CBookmarkDlg::SelectedRecord() const {
  const QTreeWidgetItem* row = list_.currentItem();
  if (row == nullptr) return nullptr;
  const size_t index = row->data(0, kRecordRole).toULongLong();
  return index < bookmarks_.records().size() ? &bookmarks_.records()[index] : nullptr;
}

// The records in the rows' order, each row pointing at its own again.
void CBookmarkDlg::Renumber() {
  std::vector<tagBOOKMARK> ordered;
  for (int i = 0; i < list_.topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_.topLevelItem(i);
    // The old records stay untouched during the loop, so the indices can be rewritten on the way.
    // With records A, B, C, rows sorted C, B, A and B deleted, the rows hold 2 and 0; the new
    // records are C, A and the rows then hold 0 and 1.
    ordered.push_back(bookmarks_.records()[row->data(0, kRecordRole).toULongLong()]);
    row->setData(0, kRecordRole, static_cast<qulonglong>(i));
  }
  bookmarks_.SetRecords(std::move(ordered));
}

void CBookmarkDlg::DeleteSelected() {
  QTreeWidgetItem* row = list_.currentItem();
  if (row == nullptr) return;
  // Deleting the item also takes it out of the tree, so Renumber finds no row for its record and
  // drops it. Saving must come last; it writes the records in the order the rows have now, sorted
  // or not.
  delete row;
  Renumber();
  bookmarks_.Save(main_.engine());
}

bool CBookmarkDlg::JumpToBookmark() {
  const tagBOOKMARK* record = SelectedRecord();
  if (record == nullptr) return false;
  const int camera = record->camera;
  // The range test comes first because it guards the index into the permission table.
  if (camera < 0 || camera >= 32 || main_.permission()[static_cast<size_t>(camera)] != 1) {
    Say(kTextCameraNotPermitted);
    return false;
  }
  // Playback stops before the engine is moved. A failed jump does not undo this or the change of
  // view.
  main_.StopPlayback();
  main_.SetViewMode(0, camera);
  recstore::tagDB_DATA_POS place{static_cast<uint32_t>(record->disk), record->position1, record->position2};
  recstore::tagSAVEPARAM header{};
  // A successful move is not enough: the header found there must also be a frame of the bookmark's
  // own camera. Both outcomes drain the frames before anything is shown.
  if (!main_.engine().MoveToStoredPosition(place, &header) || header.marker != kFrameMarker ||
      header.camera != camera) {
    main_.DrainFrames();
    Say(kTextJumpFailed);
    return false;
  }
  main_.DrainFrames();
  main_.ShowFoundFrame(header, camera);
  return true;
}

void CBookmarkDlg::SortByColumn(int column) {
  if (column < 0 || column >= 3) return;
  // A new column starts ascending and the same one flips: clicks on 2, 2, 0 sort up, down, up.
  ascending_ = column == sortedColumn_ ? !ascending_ : true;
  sortedColumn_ = column;
  skinctl::CListItemSorter(list_, column).Sort(ascending_, kColumnKinds[column]);
}

void CBookmarkDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kItemBookmarkBack, painter);
  buttons_.Paint(painter);
}

void CBookmarkDlg::mousePressEvent(QMouseEvent* event) {
  if (buttons_.Press(event->position().toPoint())) update();
}

// The action follows the item Release reports. A jump or a deletion leaves the dialog open; only
// the close button ends it.
void CBookmarkDlg::mouseReleaseEvent(QMouseEvent* event) {
  const int item = buttons_.Release(event->position().toPoint());
  update();
  if (item == kItemBookmarkJump) JumpToBookmark();
  if (item == kItemBookmarkDelete) DeleteSelected();
  if (item == kItemBookmarkClose) accept();
}

}  // namespace replay
