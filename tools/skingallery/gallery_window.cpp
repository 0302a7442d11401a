/*
 * Fills one window with skinned controls cut from a shared skin bitmap and shows log rows in a
 * sortable list. Build fetches the skin first, then creates the list, radios, entry fields and
 * splash button, each placed at fixed coordinates. Header clicks lead to SortByColumn, which
 * remembers the last column and direction, and the splash button opens a splash screen with a
 * picture painted in code. The skin must be loaded before Build is called.
 */
#include "tools/skingallery/gallery_window.h"

#include <QPainter>

#include "platform/facekit/facekit.h"
#include "skinctl/list_item_sorter.h"
#include "skinctl/list_sort.h"
#include "skinctl/skin_header_ctrl.h"
#include "skinctl/splash_screen_ex.h"

namespace skingallery {

namespace {

constexpr int kColumns = 4;
const char* const kColumnTitles[kColumns] = {"Date and time", "Type", "Cameras", "Text"};
// Runs parallel to the titles. The type column is sorted as a number, so 10 comes after 9.
constexpr int kColumnKinds[kColumns] = {skinctl::kSortDateTime, skinctl::kSortInteger,
                                        skinctl::kSortText, skinctl::kSortText};
constexpr int kButtonSize = 48;

// The skin bitmap with a round mask below it, for the masked button.
QImage WithRoundMask(const QImage& skin, QRect& mask) {
  // The skin keeps its place at the top, so rectangles cut from the skin stay valid in the larger
  // bitmap. The mask takes the added 48 rows: below a skin 300 high it starts at y = 300.
  QImage bitmap(skin.width(), skin.height() + kButtonSize, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  QPainter painter(&bitmap);
  painter.drawImage(0, 0, skin);
  mask = QRect(0, skin.height(), kButtonSize, kButtonSize);
  // Without a pen the circle is a plain black area on white, with no separate outline.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawEllipse(mask);
  return bitmap;
}

}  // namespace

GalleryWindow::GalleryWindow() {
  setWindowTitle("Skinned controls");
  resize(660, 500);
}

// Returns false before any control is made if the skin or the list's images are missing. BuildList
// dereferences those images without a test of its own and relies on this one.
bool GalleryWindow::Build(const std::vector<LogRow>& rows) {
  skin_ = facekit::GetSkinBitmap(kListItem);
  if (skin_.isNull() || !facekit::ListImagesOfItem(kListItem)) return false;
  BuildList(rows);
  BuildRadios();
  // Comes after BuildList, because the label shows the number of rows in the list.
  BuildEntries();
  BuildSplashButton();
  return true;
}

void GalleryWindow::BuildList(const std::vector<LogRow>& rows) {
  const int style = skinctl::kStyleBorder | skinctl::kStyleHScroll | skinctl::kStyleVScroll;
  list_.setColumnCount(kColumns);
  QStringList titles;
  for (const char* title : kColumnTitles) titles << title;
  list_.setHeaderLabels(titles);
  list_.Create(style, QRect(10, 10, 640, 290), this, 1000, skin_,
               skinctl::AllSources(*facekit::ListImagesOfItem(kListItem)));
  // The items are created without a parent; adding them hands their ownership to the list.
  QList<QTreeWidgetItem*> items;
  for (const LogRow& row : rows)
    items.append(new QTreeWidgetItem(QStringList{row.dateTime, row.type, row.cameras, row.text}));
  list_.addTopLevelItems(items);
  // Together 760 pixels in a list 640 wide, so there is something to scroll sideways.
  const int widths[kColumns] = {170, 60, 110, 420};
  for (int column = 0; column < kColumns; ++column) list_.setColumnWidth(column, widths[column]);
  // Keeps the last column at its set width instead of fitting it to the view.
  list_.header()->setStretchLastSection(false);
  QObject::connect(list_.header(), &QHeaderView::sectionClicked, this,
                   [this](int column) { SortByColumn(column); });
}

void GalleryWindow::SortByColumn(int column) {
  // Also guards the lookup in kColumnKinds, since this method is public and can be called with any
  // number.
  if (column < 0 || column >= kColumns) return;
  // Must be worked out before sortColumn_ is overwritten. From the initial state, column 1 sorts
  // ascending, column 1 again descending, and column 2 then ascending.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  sortColumn_ = column;
  skinctl::CListItemSorter(list_, column).Sort(ascending_, kColumnKinds[column]);
}

// Lays out each group on a row of its own, group 1 at y = 318 and group 2 at 356. The table must
// list a group's radios together, as x starts over whenever the group changes.
void GalleryWindow::BuildRadios() {
  QRect normal, pressed;
  facekit::GetItemImageRect(kToggleItem, facekit::kImageNormal, normal);
  facekit::GetItemImageRect(kToggleItem, facekit::kImagePressed, pressed);
  const struct {
    const char* caption;
    int group;
  } radios[] = {{"Day", 1}, {"Week", 1}, {"Month", 1}, {"Ascending", 2}, {"Descending", 2}};
  int x = 10, group = 1;
  for (const auto& r : radios) {
    if (r.group != group) x = 10;
    group = r.group;
    // The id comes from the number of radios already stored, so it runs from 2000 to 2004 and the
    // radio must be appended after it is created.
    auto radio = std::make_unique<skinctl::CSkinButton>();
    radio->CreateRadio(r.caption, QRect(x, 318 + (group - 1) * 38, 150, 30), this,
                       2000 + static_cast<int>(radios_.size()), group);
    radio->SetBitmaps(skin_, &normal, &pressed, nullptr, nullptr, nullptr, nullptr,
                      skinctl::kFitNatural);
    // A width of 150 and a gap of 4: the first row's radios start at 10, 164 and 318.
    x += 154;
    radios_.push_back(std::move(radio));
  }
  // Indexes into the table above: 0 is "Day" and 3 is "Ascending", one preselected in each group.
  // Changing the table's order means changing these.
  radios_[0]->setChecked(true);
  radios_[3]->setChecked(true);
}

void GalleryWindow::BuildEntries() {
  builder_.CreateNumSpinEdit(this, skin_, kFontItem, numSpinEdit_);
  numSpinEdit_.setGeometry(480, 318, 80, 24);
  numSpinEdit_.SetValue(3);
  builder_.CreateCombo(this, skin_, kFontItem, 3001, combo_);
  combo_.setGeometry(480, 356, 170, 124);
  combo_.addItems({"Camera 1", "Camera 2", "Camera 3", "Camera 4"});
  builder_.CreateCombo(this, skin_, kFontItem, 3002, disabledCombo_);
  disabledCombo_.setGeometry(480, 394, 170, 124);
  disabledCombo_.addItem("Disabled");
  disabledCombo_.setEnabled(false);
  builder_.CreateEdit(this, kFontItem, 3003, edit_);
  edit_.setGeometry(10, 440, 460, 24);
  edit_.setText("Skinned edit");
  edit_.show();
  builder_.CreateLabel(this, kFontItem, 3004, label_);
  label_.setGeometry(566, 318, 84, 24);
  // Counts the list's rows as they are now; rows added later would not change the text.
  label_.SetText(QString("%1 records").arg(list_.topLevelItemCount()).toStdString(), true);
}

void GalleryWindow::BuildSplashButton() {
  QRect mask;
  // The normal, pressed and mask rectangles passed below all refer to this one extended bitmap.
  const QImage bitmap = WithRoundMask(skin_, mask);
  QRect normal, pressed;
  facekit::GetItemImageRect(kToggleItem, facekit::kImageNormal, normal);
  facekit::GetItemImageRect(kToggleItem, facekit::kImagePressed, pressed);
  // Takes at most 48 by 48 pixels but no more than the image has: a 30 by 60 image gives 30 by 48.
  // The pressed image gets the same size, so both states are stretched alike.
  normal.setSize(QSize(kButtonSize, kButtonSize).boundedTo(normal.size()));
  pressed.setSize(normal.size());
  splashButton_.Create("Splash", QRect(330, 352, kButtonSize, kButtonSize), this, 3005);
  splashButton_.SetBitmaps(bitmap, &normal, &pressed, nullptr, &mask, nullptr, nullptr,
                           skinctl::kFitStretch);
  QObject::connect(&splashButton_, &QAbstractButton::clicked, this, [this] { ShowSplash(); });
}

void GalleryWindow::ShowSplash() {
  // Every click creates a new splash; its flags let it fade in and out, center on this window and
  // hide on input.
  auto* splash = new skinctl::CSplashScreenEx;
  splash->Create(this, "Skinned controls", skinctl::CSplashScreenEx::kDefaultTimeoutMs,
                 skinctl::kSplashFadeIn | skinctl::kSplashFadeOut | skinctl::kSplashCenterParent |
                     skinctl::kSplashHideOnInput);
  splash->SetBitmap(SplashPicture());
  splash->SetTextColor(0xFFFFFF);
  splash->SetTextFormat(0x25);
  splash->Show();
}

void GalleryWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x1F, 0x2A, 0x36));
}

QImage SplashPicture() {
  QImage picture(320, 120, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient shade(0, 0, 0, 120);
  shade.setColorAt(0, QColor(0x1F, 0x5F, 0xA0));
  shade.setColorAt(1, QColor(0x10, 0x14, 0x1A));
  // Covers the whole picture, which is needed because a new QImage starts with undefined pixels.
  painter.fillRect(picture.rect(), shade);
  return picture;
}

}  // namespace skingallery
