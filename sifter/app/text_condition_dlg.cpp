/*
 * Builds the panel's widgets and hands its three condition rows to the search as plain
 * ConditionRow values. Control runs one way: the chosen camera gives a device type, the device
 * type gives the item lists, and the item picked in a row decides which of its fields are enabled.
 * Code that refills a list blocks that list's signals and then calls the next step itself, so each
 * refill leads to one rebuild. Fill must set the range and cameras before Rows has anything useful
 * to report.
 */
#include "sifter/app/text_condition_dlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "platform/recordkit/device_type_file.h"
#include "sifter/app/skin_strings.h"
#include "sifter/search_engine.h"

namespace sifter::app {
namespace {

QString Text(int number) { return QString::fromStdString(SkinStrings().Get(number)); }

// One short of kValueBytes: a 50-byte value gives the limit of 49 characters set on both edits.
constexpr int kMaxValue = static_cast<int>(kValueBytes) - 1;

}  // namespace

CTextConditionDlg::CTextConditionDlg(std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent),
      programFolder_(std::move(programFolder)),
      deviceFolder_(recordkit::DeviceTypeFolder(programFolder_)) {
  auto* grid = new QGridLayout(this);
  range_ = AddRangeRows(this, grid, "text", 3);
  device_ = new QComboBox(this);  // kept hidden and empty
  device_->hide();
  const int labels[kTextConditions] = {kTextCondition1, kTextCondition2, kTextCondition3};
  for (int i = 0; i < kTextConditions; ++i) {
    Row& row = rows_[static_cast<size_t>(i)];
    const QString n = QString::number(i + 1);
    row.item = new QComboBox(this);
    row.item->setObjectName("item" + n);
    row.range = new QCheckBox(this);
    row.range->setObjectName("range" + n);
    row.value = new QLineEdit(this);
    row.value->setObjectName("value" + n);
    row.rangeEnd = new QLineEdit(this);
    row.rangeEnd->setObjectName("rangeEnd" + n);
    for (QLineEdit* edit : {row.value, row.rangeEnd}) edit->setMaxLength(kMaxValue);
    // Each condition takes two grid rows below the three that AddRangeRows was given: i = 0 uses 3
    // and 4, i = 2 uses 7 and 8, and the stretch goes to row 9.
    const int r = 3 + 2 * i;
    grid->addWidget(new QLabel(Text(labels[i]), this), r, 0);
    grid->addWidget(row.item, r, 1, 1, 3);
    auto* values = new QHBoxLayout;
    values->addWidget(row.range);
    values->addWidget(row.value, 1);
    values->addWidget(new QLabel("~", this));
    values->addWidget(row.rangeEnd, 1);
    grid->addLayout(values, r + 1, 1, 1, 3);
    // Clearing a checked box already runs EnableRow through toggled; the direct call covers a box
    // that was clear, where no signal comes.
    connect(row.item, &QComboBox::currentIndexChanged, this, [this, i] {
      const Row& changed = rows_[static_cast<size_t>(i)];
      changed.range->setChecked(false);
      EnableRow(changed);
    });
    connect(row.range, &QCheckBox::toggled, this, [this, i] { EnableRow(rows_[static_cast<size_t>(i)]); });
  }
  grid->setRowStretch(3 + 2 * kTextConditions, 1);
  connect(range_.camera, &QComboBox::currentIndexChanged, this, [this] { RebuildItemLists(); });
}

void CTextConditionDlg::Fill(const win::SYSTEMTIME& start, const std::vector<int>& cameras, int camera) {
  range_.SetRange(start);
  QComboBox& list = *range_.camera;
  // Without the blocker, clear and the first added entry would change the current index and
  // rebuild the item lists from a half-filled camera list.
  const QSignalBlocker quiet(&list);
  list.clear();
  if (AllCameraDeviceType(programFolder_) != -1) list.addItem("All Camear", kAllCameras);
  FillCameraList(list, cameras, camera);
  RebuildItemLists();
}

int CTextConditionDlg::GetDeviceType() const {
  const std::optional<int> camera = GetCamera();
  return camera ? DeviceTypeOfCamera(*camera, programFolder_) : -1;
}

void CTextConditionDlg::RebuildItemLists() {
  recordkit::CRecordKitExt kit(deviceFolder_);
  const std::vector<ItemEntry> entries =
      ItemEntries(kit, GetDeviceType(), SkinStrings().Get(kTextNoSelect), SkinStrings().Get(kTextFullText));
  for (const Row& row : rows_) {
    // EnableRow is called by hand below because this blocker keeps the new current item from doing
    // it.
    const QSignalBlocker quiet(row.item);
    row.item->clear();
    for (const ItemEntry& entry : entries)
      row.item->addItem(QString::fromStdString(entry.name), QVariant::fromValue<uint>(entry.data));
    row.item->setCurrentIndex(0);
    row.value->clear();
    row.rangeEnd->clear();
    row.range->setChecked(false);
    EnableRow(row);
  }
}

void CTextConditionDlg::EnableRow(const Row& row) {
  const uint32_t data = row.item->currentData().toUInt();
  // The no-select entry is recognised by its low 16 bits before KindOfData is asked, so it counts
  // as fixed and leaves nothing to type.
  const int kind = (data & 0xFFFF) == kNoSelectData ? kKindFixed : KindOfData(data);
  // Unchecking emits toggled and enters EnableRow once more; the box is clear by then, so the
  // nested call goes no deeper.
  if (kind != kKindRange) row.range->setChecked(false);
  row.range->setEnabled(kind == kKindRange);
  row.value->setEnabled(kind != kKindFixed);
  row.rangeEnd->setEnabled(kind == kKindRange && row.range->isChecked());
}

std::array<ConditionRow, kTextConditions> CTextConditionDlg::Rows() const {
  std::array<ConditionRow, kTextConditions> rows{};
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows_[i];
    // An empty list has no current data, which would convert to 0 and could pass for a real entry.
    rows[i].itemData = row.item->currentIndex() < 0 ? kNoSelectData : row.item->currentData().toUInt();
    rows[i].rangeChecked = row.range->isChecked();
    rows[i].value = row.value->text().toStdString();
    rows[i].rangeEnd = row.rangeEnd->text().toStdString();
  }
  return rows;
}

// Every show resets the rows, so typed values do not outlast hiding the panel; read Rows before
// that.
void CTextConditionDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RebuildItemLists();
}

void CTextConditionDlg::keyPressEvent(QKeyEvent* event) {
  if (!SwallowPanelKey(event)) QWidget::keyPressEvent(event);
}

}  // namespace sifter::app
