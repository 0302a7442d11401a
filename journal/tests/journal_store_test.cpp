// The log viewer's store and skin file on small fixtures: what a data file
// gives through the read mode, the skin readers' limits and defaults, and a
// search stopped and joined before a reload frees its groups.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "journal/journal_app.h"
#include "journal/journal_doc.h"
#include "journal/menu_choices.h"
#include "platform/win/registry.h"
#include "platform/win/tests/temp_root.h"

namespace journal {
namespace {

namespace fs = std::filesystem;
using dvr::eventlog::MakeLogHeader;
using dvr::eventlog::MakeLogRecord;
using dvr::eventlog::tagLOGRECORD;

// Each test writes this skin and some log files into a temporary folder, loads them through
// CJournalDoc or CSkinFile and checks what is kept. The skin holds odd values on purpose: a code
// listed twice, counts of 50 and 60, an unknown alignment letter and a column without a caption.
// Data goes from the blocks on disk through the date checks into the groups that the skin's codes
// set up, which a running search may read until the next load. The last tests cover settings and
// menu choices kept outside the document.
constexpr const char* kSkin = R"([TREE_DATA]
Count=2
[BUFFER_1]
Count=3
Data_1=105
Data_2=105
Data_3=101
[BUFFER_2]
Count=50
Data_1=201
[COMBO_1]
Count=60
Data_1=105,-u-a,Video loss
Data_2=101,-a,System
[COLUM_DATA_105]
Count=3
Colum_1=L,190,Time
Colum_2=X,110,Cameras
Colum_3=C,70
[COLUM_INFO_105]
Count=2
Colum_1=4
Colum_2=2
[POPUP_1]
Count=1
Data_1=1
)";

// Takes the date parts unchecked, so a test can build records with month 0 or day 0.
tagLOGRECORD Dated(int year, int month, int day, int32_t type = 105) {
  win::SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  return MakeLogRecord(type, 1, 0, t, 2, "x");
}

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root_.path() / "DvrLog.ini") << kSkin;
  }
  // Writes the blocks back to back as raw bytes, as the reader expects them, then extra filler
  // bytes that form a broken tail.
  fs::path Write(const std::string& name, const std::vector<tagLOGRECORD>& blocks, size_t extra = 0) {
    const fs::path file = root_.path() / name;
    std::ofstream out(file, std::ios::binary);
    for (const tagLOGRECORD& b : blocks) out.write(reinterpret_cast<const char*>(&b), sizeof b);
    out << std::string(extra, 'z');
    return file;
  }
  CSkinFile Skin() const { return CSkinFile(root_.path(), kLogMode); }

  TempRoot root_{"journal"};
};

TEST_F(Store, KeepsThePlausibleRecordsBehindTheHeader) {
  CJournalDoc doc(Skin(), "-u");
  EXPECT_TRUE(doc.LoadFile(1, Write("one.dat", {MakeLogHeader()})));
  EXPECT_EQ(doc.store().GetTotal(), 0);
  // 404 filler bytes and no header still count as a successful load, only with no records.
  EXPECT_TRUE(doc.LoadFile(1, Write("short.dat", {}, 404)));
  EXPECT_EQ(doc.store().GetTotal(), 0);
  // Year 1899, month 0 and day 0 are dropped, while 1900-01-01 is still accepted. Type 105
  // therefore keeps two of its five records and type 101 its single one, and the 100 bytes at the
  // end add none.
  const fs::path file = Write("log.dat",
                              {MakeLogHeader(), Dated(1899, 12, 31), Dated(1900, 1, 1), Dated(2007, 0, 20),
                               Dated(2007, 6, 0), Dated(2007, 6, 20), Dated(2007, 6, 20, 101),
                               Dated(2007, 6, 20, 102)},
                              100);
  EXPECT_TRUE(doc.LoadFile(1, file));
  // The first of two equal codes takes every record; 102 has no group.
  ASSERT_EQ(doc.store().GetGroups().size(), 3u);
  EXPECT_EQ(doc.store().GetGroups()[0].records.size(), 2u);
  EXPECT_EQ(doc.store().GetGroups()[1].records.size(), 0u);
  EXPECT_EQ(doc.RecordCount(101), 1);
  EXPECT_EQ(doc.Records(105)->front().time.wYear, 1900);
  EXPECT_EQ(doc.RecordCount(102), 0);
  EXPECT_EQ(doc.store().GetHeader().siteKey[0], 1);
  // A second load discards the first.
  EXPECT_TRUE(doc.LoadFile(1, Write("two.dat", {MakeLogHeader(), Dated(2007, 6, 21, 101)})));
  EXPECT_EQ(doc.RecordCount(105), 0);
  EXPECT_EQ(doc.RecordCount(101), 1);
  // A failed load also empties the store, so the records of the file before do not stay on show.
  EXPECT_FALSE(doc.LoadFile(1, root_.path() / "missing.dat"));
  EXPECT_EQ(doc.store().GetTotal(), 0);
}

TEST_F(Store, TheSkinsValuesAreKeptWithinTheirTables) {
  const CSkinFile skin = Skin();
  EXPECT_EQ(skin.GroupTypeCodes(2), std::vector<int>{});  // a count of 50 is none
  EXPECT_EQ(skin.ColumnKinds(105), (std::vector<int>{4, 2}));
  const auto columns = skin.ItemColumns(105);
  ASSERT_EQ(columns.size(), 3u);
  // The letter X is not an alignment, so the column takes over the L of the column before it.
  EXPECT_EQ(columns[1].align, ColumnSpec::Align::Left);  // unknown: the one before
  EXPECT_EQ(columns[2].align, ColumnSpec::Align::Centre);
  EXPECT_EQ(columns[2].caption, "");
  EXPECT_EQ(skin.Text("LOGDATA_STRING", "DATA_4"), "DATA_4");
  // The skin has no search columns, so the defaults fill in, three for the log search and four for
  // the event search.
  EXPECT_EQ(skin.SearchColumns(false).size(), 3u);  // the defaults
  EXPECT_EQ(skin.SearchColumns(false)[0].caption, "ERR_DATA");
  EXPECT_EQ(skin.SearchColumns(true).size(), 4u);
  EXPECT_TRUE(CSkinFile(root_.path(), 1).ItemColumns(105).empty());
  EXPECT_EQ(CSkinFile(root_.path(), 1).TreeGroupCount(), 0);

  CJournalDoc doc(skin, AccessText(std::nullopt));
  doc.LoadComboItems(1);
  // Here a count of 60 is cut to the table's size, whereas the count of 50 in BUFFER_2 is treated
  // as no codes at all.
  EXPECT_EQ(doc.comboCount(), kMaxComboItems);
  EXPECT_EQ(doc.comboItems()[0].text, "Video loss");
  EXPECT_EQ(doc.comboItems()[0].value, 105);
  // An entry the user may not see stays in its place with an empty text, so the positions of the
  // others do not shift.
  EXPECT_EQ(doc.comboItems()[1].text, "");  // "-a" does not hold "-u"
  CJournalDoc admin(skin, AccessText("-a"));
  admin.LoadComboItems(1);
  EXPECT_EQ(admin.comboItems()[1].text, "System");
  // Back-data flags exist for the groups 1 .. Count only.
  for (int g : {0, 3, 255}) {
    // TREE_DATA counts two groups, so 0, 3 and 255 lie outside; setting them must be ignored and
    // reading them gives false.
    doc.SetBackData(g, true);
    EXPECT_FALSE(doc.BackData(g)) << g;
  }
}

// The search reads the records that a load replaces, so the load has to request the stop and wait
// for the thread before it frees anything.
TEST_F(Store, AReloadStopsAndJoinsTheSearchFirst) {
  std::vector<tagLOGRECORD> blocks{MakeLogHeader()};
  for (int i = 0; i < 200; ++i) blocks.push_back(Dated(2007, 6, 20));
  const fs::path file = Write("log.dat", blocks);
  CJournalDoc doc(Skin(), "-u");
  ASSERT_TRUE(doc.LoadFile(1, file));
  std::atomic<bool> started = false, walking = false;
  doc.StartSearch([&](std::stop_token stop) {
    started = true;
    walking = true;
    // Reads the group without pause until told to stop, so a reload that cleared it too early
    // would be seen as a size other than 200.
    while (!stop.stop_requested()) {
      const auto& records = doc.store().GetGroups()[0].records;
      ASSERT_EQ(records.size(), 200u);
    }
    walking = false;
  });
  while (!started) std::this_thread::yield();
  // The wait above makes sure the search is running when the reload begins. Since walking turns
  // false only after the loop, finding it false afterwards shows that the load waited for the
  // thread to leave it.
  ASSERT_TRUE(doc.LoadFile(1, file));
  EXPECT_FALSE(walking);
}

TEST_F(Store, TheCommandLinesFileBecomesGroupOnesDataFile) {
  const fs::path file = Write("my log.dat", {MakeLogHeader(), Dated(2007, 6, 20)});
  CJournalDoc doc(Skin(), "-u");
  // The folder and the name, which may hold a space, are joined and win over the third argument, a
  // file that does not exist here.
  doc.LoadInitial(root_.path().string(), "my log.dat", root_.path() / "other.dat");
  EXPECT_EQ(doc.RecordCount(105), 1);
  EXPECT_EQ(doc.skin().GroupDataFile(false, 1), file.string());
  EXPECT_EQ(doc.currentGroup(), 1);
  CJournalDoc recorder(Skin(), "-u");
  // With no file on the command line, the third argument is loaded instead.
  recorder.LoadInitial("", "", file);
  EXPECT_EQ(recorder.RecordCount(105), 1);
}

TEST_F(Store, AnEmptyLogFileSettingIsTheRecordersDefaultLog) {
  const fs::path settings = win::WindowsDirectory() / "halvane.dat";
  fs::create_directories(settings.parent_path());
  const fs::path defaultLog = win::ToNativePath("C:\\RecorderLog.dat");
  // A settings file without the entry and one with an empty entry must both lead to the default
  // log.
  for (const char* content : {"", "[SYSTEM]\nLogFile=\n"}) {
    std::ofstream(settings) << content;
    EXPECT_EQ(SystemLogFile(), defaultLog) << content;
  }
  std::ofstream(settings) << "[SYSTEM]\nLogFile=D:\\logs\\mine.dat\n";
  EXPECT_EQ(SystemLogFile(), win::ToNativePath("D:\\logs\\mine.dat"));
}

TEST_F(Store, TheMenuChoicesLastBetweenRuns) {
  // Nothing is stored yet, so both defaults apply; 32774 stands for 10 rows a page.
  EXPECT_EQ(ReadMenuChoices(), (MenuChoices{32774, 32801}));
  EXPECT_EQ(ReadMenuChoices().rows(), 10);
  ASSERT_TRUE(WriteMenuChoices({32785, 32802}));
  const MenuChoices read = ReadMenuChoices();
  EXPECT_EQ(read.rows(), 120);
  EXPECT_EQ(read.target(), 2);
  // A value no menu item has is the default.
  win::RegKey::Create(win::Hive::CurrentUser,
                      "Software\\Local AppWizard-Generated Applications\\Journal\\MENU_ID")
      ->SetDword("MNU_CHECK", 32786);
  // 32786 is no valid choice for the rows, so only that value falls back to 32774; the target
  // 32802 written before is kept.
  EXPECT_EQ(ReadMenuChoices(), (MenuChoices{32774, 32802}));
}

}  // namespace
}  // namespace journal
