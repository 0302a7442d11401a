// The event search: its criteria and joins, the address control's text,
// and the dialog over a small station file (captions from the skin, the
// result rows, a hit shown in the main list); and a search stopped and
// started again, whose first hits never reach the second's list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>

#include "common/shell/tests/qt_test_app.h"
#include "common/shell/window_picture.h"
#include "journal/event_search.h"
#include "journal/event_search_dlg.h"
#include "journal/log_search_dlg.h"
#include "journal/main_frame.h"
#include "platform/win/tests/temp_root.h"

namespace journal {
namespace {

namespace fs = std::filesystem;
using dvr::eventlog::MakeLogHeader;
using dvr::eventlog::MakeLogRecord;
using dvr::eventlog::tagLOGRECORD;
using shell::testing::PumpUntil;

// Tests the matching functions on single values first, then the two search dialogs as the main
// window opens them. Event makes the records, which differ only in source, cameras, day and type;
// the source must fit its field, as it is copied without a terminator. In a dialog test the
// records are written to a file before the document loads it. A search ends through the event
// loop, so events are pumped until it is over and only then are results read. Each hit keeps its
// record's index, which leads back to a page and row of the main list.
tagLOGRECORD Event(std::string_view source, uint32_t mask, int day, int32_t type = 105) {
  tagLOGRECORD r = MakeLogRecord(type, mask, 0, win::MakeSystemTime(2007, 6, day, 15, 48, 5), 0, "Video loss");
  std::memcpy(r.source, source.data(), source.size());
  return r;
}

TEST(EventSearch, CriteriaAndTheirJoins) {
  // Mask 0x6 has bits 1 and 2 set; cameras count from 0 here, so camera 1 matches and camera 0
  // does not.
  const tagLOGRECORD r = Event("10.0.0.7", 0x6, 20);
  const TimeRange day{"2007-06-20", {}, {}, {}}, otherDay{"2007-06-21", {}, {}, {}};
  // The other address begins with the whole of the first, so a comparison that stops at the
  // shorter one would be caught.
  const std::string ip = "10.0.0.7", otherIp = "10.0.0.70";
  struct Case {
    std::optional<std::string> address;
    std::optional<int> camera;
    std::optional<TimeRange> time;
    bool addressAndCamera, cameraAndTime, match;
  };
  // An empty field leaves that criterion out. A join of true means both sides must hold, false
  // that one is enough: with the right address and the wrong camera 0, true gives no match and
  // false gives one. With no criterion at all nothing matches.
  for (const Case& c : std::vector<Case>{
           {ip, {}, {}, true, true, true},
           {otherIp, {}, {}, true, true, false},
           {{}, 1, {}, true, true, true},
           {{}, 0, {}, true, true, false},
           {{}, {}, day, true, true, true},
           {{}, {}, otherDay, true, true, false},
           // With the address and without the camera the time is not consulted.
           {ip, {}, otherDay, true, true, true},
           {otherIp, {}, day, true, false, false},
           {ip, 0, {}, true, true, false},
           {ip, 0, {}, false, true, true},
           {ip, 1, otherDay, true, true, false},
           {ip, 1, otherDay, true, false, true},
           {otherIp, 0, day, false, false, true},
           {{}, 0, day, true, false, true},
           {{}, 0, day, true, true, false},
           {{}, {}, {}, true, true, false},
       }) {
    const EventSearchCriteria criteria{.typeCode = 105, .address = c.address, .camera = c.camera,
                                       .time = c.time, .addressAndCamera = c.addressAndCamera,
                                       .cameraAndTime = c.cameraAndTime};
    // The message reads startDate of any time given, so a new case with a time must set it.
    EXPECT_EQ(MatchEventCriteria(r, criteria), c.match)
        << c.address.value_or("-") << " " << c.camera.value_or(-1) << " "
        << (c.time ? *c.time->startDate : "-") << " " << c.addressAndCamera << c.cameraAndTime;
  }
  // The mask has 32 bits, so cameras run from 0 to 31; shifting by a number outside that range is
  // undefined in C++ and has to be ruled out first.
  EXPECT_FALSE(MatchCamera(r, 32));
  EXPECT_FALSE(MatchCamera(r, -1));
}

// Leading zeros go, a missing number becomes 0 and one above 255 becomes 255.
TEST(EventSearch, TheAddressControlGivesFourDottedNumbers) {
  for (auto [typed, text] : std::vector<std::pair<const char*, const char*>>{
           {"10.0.0.7", "10.0.0.7"},
           {"010.000.0.7", "10.0.0.7"},
           {"", "0.0.0.0"},
           {"192.168..", "192.168.0.0"},
           {"999.1.1.1", "255.1.1.1"}})
    EXPECT_EQ(DottedAddress(typed), text) << typed;
}

class SearchDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::testing::App();
    skin_ = root_.path() / "skin";
    fs::create_directories(skin_);
    // The program's own skins supply the captions and columns. copy_file throws if the target
    // exists, so the folder has to be fresh for each test.
    for (const char* file : {"DvrLog.ini", "DvrEvent.ini"})
      fs::copy_file(shell::testing::TestBin() / "skin" / file, skin_ / file);
  }
  // Must run before Doc, which loads the file by the same name, events.dat.
  void Write(const std::vector<tagLOGRECORD>& records) {
    std::ofstream out(root_.path() / "events.dat", std::ios::binary);
    const tagLOGRECORD header = MakeLogHeader();
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    for (const tagLOGRECORD& r : records) out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  std::unique_ptr<CJournalDoc> Doc(int mode) {
    auto doc = std::make_unique<CJournalDoc>(CSkinFile(skin_, mode), AccessText(std::nullopt));
    doc->LoadInitial(root_.path().string(), "events.dat", {});
    return doc;
  }
  static std::vector<QStringList> Rows(const QTreeWidget* list) {
    std::vector<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList row;
      for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(i)->text(c);
      rows.push_back(row);
    }
    return rows;
  }

  TempRoot root_{"journal-search"};
  fs::path skin_;
};

TEST_F(SearchDialogs, TheEventSearchFindsByAddressAndShowsTheHit) {
  std::vector<tagLOGRECORD> records;
  // i % 12 == 3 holds for 3 and 15 only, so two hits are due among the 25 records. Mask 0x80000001
  // sets the lowest and the highest bit, shown as cameras 1 and 32.
  for (int i = 0; i < 25; ++i) records.push_back(Event(i % 12 == 3 ? "10.0.0.7" : "10.0.0.8", 0x80000001u, 20));
  Write(records);
  const auto doc = Doc(kEventMode);
  CMainFrame frame(*doc, {}, root_.path());
  frame.OpenSearch();
  auto* search = dynamic_cast<CEventSearchDlg*>(frame.searchDialog());
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->windowTitle(), "Search Event");
  EXPECT_EQ(search->addressBox()->text(), "IP Address");
  EXPECT_EQ(search->cameraBox()->text(), "Camera");
  EXPECT_EQ(search->timeBox()->text(), "Time");
  EXPECT_EQ(search->closeButton()->text(), "Close");
  ASSERT_EQ(search->cameraList()->count(), 32);
  EXPECT_EQ(search->cameraList()->itemText(31), "32 Camera");
  EXPECT_FALSE(search->address()->isEnabled());
  EXPECT_FALSE(search->StartOrStop()) << "no criterion checked";

  // Found by its code, so the test does not depend on the type's position in the list.
  search->typeList()->setCurrentIndex(search->typeList()->findData(105));
  search->addressBox()->setChecked(true);
  EXPECT_TRUE(search->address()->isEnabled());
  search->address()->setText("10.0.0.7");
  EXPECT_EQ(search->Criteria().address, "10.0.0.7");
  ASSERT_TRUE(search->StartOrStop());
  // Looked at before events are pumped, while the search still counts as running.
  EXPECT_EQ(search->searchButton()->text(), "Stop");
  EXPECT_FALSE(search->closeButton()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !search->searching(); }, 10000));
  EXPECT_EQ(search->searchButton()->text(), "Search");
  const auto rows = Rows(search->results());
  ASSERT_EQ(rows.size(), 2u);  // records 3 and 15
  EXPECT_EQ(rows[0], (QStringList{"10.0.0.7", "1, 32", "105", "2007-06-20 15:48:05"}));
  EXPECT_EQ(search->results()->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 15);
  const fs::path artefacts = shell::testing::TestBin().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  EXPECT_TRUE(shell::SaveWindowPicture(*search, artefacts / "journal-event-search.png"));

  // The second hit on the main list: page 2 of 3, its sixth row, not
  // coloured in event mode.
  search->typeList()->setCurrentIndex(search->typeList()->findData(101));
  // The type list now stands on 101, but resultCode keeps 105, the type the hits came from. At 10
  // records a page, record 15 is on page index 15 / 10 = 1, in row 15 % 10 = 5.
  frame.ShowSearchHit(search->resultCode(), 15);
  EXPECT_EQ(frame.listState().currentCode, 105);
  EXPECT_EQ(frame.pageCombo()->count(), 3);
  EXPECT_EQ(frame.pageCombo()->currentIndex(), 1);
  EXPECT_EQ(frame.listState().highlightRow, 5);
  EXPECT_EQ(frame.list()->topLevelItem(5)->data(0, Qt::UserRole).toInt(), 15);
  EXPECT_EQ(frame.list()->topLevelItem(5)->background(0).style(), Qt::NoBrush);
}

TEST_F(SearchDialogs, AStoppedSearchsHitsNeverReachTheNextOnesList) {
  std::vector<tagLOGRECORD> records;
  for (int i = 0; i < 3000; ++i) records.push_back(Event("10.0.0.8", i % 1000 == 0 ? 0x2 : 0x1, 20));
  Write(records);
  const auto doc = Doc(kLogMode);
  CMainFrame frame(*doc, {}, root_.path());
  frame.OpenSearch();
  auto* search = dynamic_cast<CLogSearchDlg*>(frame.searchDialog());
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->keywordBox()->text(), "Keyword");
  search->typeList()->setCurrentIndex(search->typeList()->findData(105));
  search->keywordBox()->setChecked(true);
  // Every record matches; stopped before its hits are shown.
  ASSERT_TRUE(search->StartOrStop());
  // Sleeping pumps no events: the search gets time to find hits, but none can reach the list yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(search->StartOrStop());
  EXPECT_FALSE(search->searching());
  search->timeBox()->setChecked(true);
  // All records are of the 20th, so the second search has no hits of its own and a row in the list
  // could come only from the first.
  search->SetRange({"2007-06-21", {}, {}, {}});
  search->joinList()->setCurrentIndex(0);  // keyword and another day: none
  ASSERT_TRUE(search->StartOrStop());
  ASSERT_TRUE(PumpUntil([&] { return !search->searching(); }, 10000));
  // Delivers what may still be queued, so a late hit of the first search would show up before the
  // count.
  QApplication::processEvents();
  EXPECT_EQ(search->results()->topLevelItemCount(), 0);
  EXPECT_EQ(search->results()->columnCount(), 3);
}

}  // namespace
}  // namespace journal
