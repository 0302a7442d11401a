// The TEXT tab over a small fixture: a text database (SQLite) whose rows
// point at pictures of a recorded-video database written here, searched
// through the panel's condition rows: a range condition lists exactly the
// rows inside it with their texts (and tool tips) and the pictures they
// point at; a typed value of SQL syntax matches only its own text.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "common/shell/tests/qt_test_app.h"
#include "platform/recordkit/text_table.h"
#include "platform/win/message_box.h"
#include "platform/win/registry.h"
#include "sifter/app/sifter_dlg.h"
#include "sifter/tests/small_store.h"

namespace sifter::app {
namespace {

namespace fs = std::filesystem;
using shell::testing::App;
using shell::testing::PumpUntil;
using shell::testing::TestBin;

recordkit::LineTime LineTimeOf(const recstore::SYSTEMTIME& t) {
  return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

class TextTab : public recstore::testing::StoreTest {
 protected:
  void SetUp() override {
    recstore::testing::StoreTest::SetUp();
    App();
    // The program folder: an all-camera device type 5 whose one item is a number.
    program_ = root_ / "program";
    fs::create_directories(program_ / "DV");
    std::ofstream(program_ / "devmap.ini") << "[TYPES]\nLEN=1\nTYPE1=5\n";
    std::ofstream(program_ / "DV" / "devtype5.ini") << "[ITEM_SEARCH]\nLEN=1\nDATA1=Total,2,TOTAL\n";
    std::ofstream(program_ / "DV" / "recordkit.ini") << "[DATABASE]\nCONNECTION=" << recordkit::kDefaultConnection
                                                     << "\n";
    // Camera 2 (index 1) is bound to a capture device of type 5 on COM1.
    const auto set = [](const std::string& key, const char* name, uint32_t value) {
      auto k = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\" + key);
      ASSERT_TRUE(k && k->SetDword(name, value)) << key;
    };
    set("COM", "Count", 1);
    set("COM\\1", "DeviceType", 5);
    set("CAM", "Count", 2);
    set("CAM\\2", "ConnectType", 1);
    set("CAM\\2", "ConnectIndex", 0);
    ASSERT_NO_FATAL_FAILURE(sifter::testing::WriteFrames(0, 8, 4, {}, &frames_));
    db::Error error;
    text_ = db::OpenDatabase(recordkit::kDefaultConnection, error);
    ASSERT_TRUE(text_) << error.description;
    ASSERT_TRUE(recordkit::CreateTextTable(*text_, error)) << error.description;
    Row(1, "TOTAL 12.50 ITEM A");
    Row(2, "TOTAL 3.00 ITEM B");
    Row(5, "TOTAL 99.00 ITEM C");
    Row(4, "x' OR '1'='1");
    Row(6, "x OR 1=1");

    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT) {
      messages.emplace_back(text);
      return std::optional<int>(win::IDOK);
    });
    SifterDlgSettings settings;
    settings.command.cameraMask = 0x3;
    settings.command.date = "20260328";
    settings.features = kFeatureMotion | kFeatureText;
    settings.channels = 4;
    settings.programFolder = program_;
    dialog = std::make_unique<CSifterDlg>(settings);
    dialog->show();
    dialog->tabs().setCurrentIndex(1);
    ASSERT_EQ(dialog->currentTab(), kTabText);
    Child<QDateEdit>("textFromDate")->setDate(QDate(2026, 3, 28));
    Child<QTimeEdit>("textFromTime")->setTime(QTime(9, 0));
    Child<QDateEdit>("textToDate")->setDate(QDate(2026, 3, 28));
    Child<QTimeEdit>("textToTime")->setTime(QTime(11, 0));
    messages.clear();
  }
  void TearDown() override {
    dialog.reset();
    win::SetMessageBoxPresenter({});
    recstore::testing::StoreTest::TearDown();
  }
  void Row(int frame, const std::string& text) {
    const sifter::testing::StoredFrame& f = frames_[size_t(frame)];
    db::Error error;
    ASSERT_TRUE(recordkit::InsertTextRow(*text_, {LineTimeOf(f.time), f.savePath, f.savePos, 0, text}, error))
        << error.description;
  }
  template <typename T>
  T* Child(const QString& name) {
    T* child = dialog->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
  }
  std::vector<std::string> SearchTexts() {
    std::vector<std::string> texts;
    if (!dialog->StartSearch()) return texts;
    EXPECT_TRUE(PumpUntil([this] { return !dialog->searching(); }, 20000));
    for (int row = 0; row < dialog->hitCount(); ++row)
      texts.push_back(dialog->list().topLevelItem(row)->text(3).toStdString());
    return texts;
  }

  fs::path program_;
  std::vector<sifter::testing::StoredFrame> frames_;
  std::unique_ptr<db::Database> text_;
  std::vector<std::string> messages;
  std::unique_ptr<CSifterDlg> dialog;
};

TEST_F(TextTab, ARangeConditionListsItsRowsWithTheirPictures) {
  // Areas are drawn on the Motion tab only.
  QTest::mousePress(&dialog->pane(), Qt::LeftButton, {}, {20, 20});
  QTest::mouseMove(&dialog->pane(), {80, 60});
  QTest::mouseRelease(&dialog->pane(), Qt::LeftButton, {}, {80, 60});
  EXPECT_TRUE(dialog->pane().areas().empty());
  auto* camera = Child<QComboBox>("textCamera");
  ASSERT_EQ(camera->itemText(0), "All Camear");
  camera->setCurrentIndex(0);
  auto* item = Child<QComboBox>("item1");
  ASSERT_EQ(item->count(), 3);  // [No Select], Full Text Search, Total
  EXPECT_EQ(item->itemText(0), "[No Select]");
  EXPECT_EQ(item->itemText(1), "Full Text Search");
  item->setCurrentIndex(2);
  auto* range = Child<QCheckBox>("range1");
  auto* rangeEnd = Child<QLineEdit>("rangeEnd1");
  EXPECT_TRUE(range->isEnabled());
  EXPECT_FALSE(rangeEnd->isEnabled());
  QTest::mouseClick(range, Qt::LeftButton);
  EXPECT_TRUE(rangeEnd->isEnabled());
  Child<QLineEdit>("value1")->setText("1");
  rangeEnd->setText("20");

  EXPECT_EQ(SearchTexts(), (std::vector<std::string>{"TOTAL 12.50 ITEM A", "TOTAL 3.00 ITEM B"}));
  EXPECT_EQ(messages, (std::vector<std::string>{"Search Complete"}));
  EXPECT_EQ(dialog->list().columnCount(), 4);
  EXPECT_EQ(dialog->list().GetCellTip(1, 3), "TOTAL 3.00 ITEM B");
  // Each row shows the frame it points at.
  for (int row = 0; row < 2; ++row) {
    dialog->ShowRow(row);
    EXPECT_EQ(recstore::TimeKey(dialog->engine().display().header().time),
              recstore::TimeKey(frames_[size_t(row + 1)].time));
    EXPECT_FALSE(dialog->pane().picture().isNull());
  }
  const fs::path artefacts = TestBin().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  EXPECT_TRUE(dialog->grab().save(QString::fromStdString((artefacts / "sifter-text.png").string())));
}

TEST_F(TextTab, ATypedValueOfSqlSyntaxMatchesOnlyItsOwnText) {
  Child<QComboBox>("textCamera")->setCurrentIndex(0);
  Child<QComboBox>("item1")->setCurrentIndex(1);  // Full Text Search
  EXPECT_FALSE(Child<QCheckBox>("range1")->isEnabled());
  Child<QLineEdit>("value1")->setText("x' OR '1'='1");
  EXPECT_EQ(SearchTexts(), (std::vector<std::string>{"x' OR '1'='1"}));
  // A value is cut to what its 50-byte field holds.
  Child<QLineEdit>("value2")->setText(QString(60, 'a'));
  EXPECT_EQ(Child<QLineEdit>("value2")->text().size(), 49);
}

TEST_F(TextTab, ACameraBoundToADeviceListsThatDevicesItems) {
  auto* camera = Child<QComboBox>("textCamera");
  ASSERT_EQ(camera->count(), 3);
  ASSERT_EQ(camera->itemText(2), "CAM 2");
  camera->setCurrentIndex(2);
  EXPECT_EQ(dialog->textPanel().GetDeviceType(), 5);
  auto* item = Child<QComboBox>("item3");
  ASSERT_EQ(item->count(), 3);
  EXPECT_EQ(item->itemText(2), "Total");
  // A word item takes a value only; a number item a value and a range end.
  item->setCurrentIndex(1);
  EXPECT_TRUE(Child<QLineEdit>("value3")->isEnabled());
  EXPECT_FALSE(Child<QCheckBox>("range3")->isEnabled());
  item->setCurrentIndex(2);
  EXPECT_TRUE(Child<QCheckBox>("range3")->isEnabled());
  // Another camera rebuilds the lists: the choice is gone.
  camera->setCurrentIndex(0);
  EXPECT_EQ(item->currentIndex(), 0);
}

TEST_F(TextTab, ACameraBoundToNoDeviceHasNoItemsAndNoQuery) {
  auto* camera = Child<QComboBox>("textCamera");
  ASSERT_EQ(camera->itemText(1), "CAM 1");
  camera->setCurrentIndex(1);  // no capture device is bound to it
  EXPECT_EQ(dialog->textPanel().GetDeviceType(), -1);
  auto* item = Child<QComboBox>("item1");
  ASSERT_EQ(item->count(), 1);
  EXPECT_EQ(item->itemText(0), "[No Select]");
  EXPECT_FALSE(Child<QLineEdit>("value1")->isEnabled());
  EXPECT_FALSE(dialog->StartSearch());
  EXPECT_EQ(messages, (std::vector<std::string>{"Fail to make query"}));
}

}  // namespace
}  // namespace sifter::app
