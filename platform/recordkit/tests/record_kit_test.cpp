// The text table, its select statement over both engines, the search items
// of a device-type file and the item test of a line.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/db/tests/pg_test_server.h"
#include "platform/recordkit/record_kit.h"
#include "platform/recordkit/text_table.h"
#include "platform/win/tests/temp_root.h"

namespace {

using namespace recordkit;

// Index -1 marks a free-text condition, the kind the select statement turns into a LIKE.
_tagSEARCHPARAM FreeText(const char* text) {
  _tagSEARCHPARAM p{};
  p.index = -1;
  std::strcpy(p.text, text);
  return p;
}

// An index of 0 or more names an item of the loaded device type; the two values are its limits or
// its text, depending on the item's kind.
_tagSEARCHPARAM Item(int index, const char* first, const char* second) {
  _tagSEARCHPARAM p{};
  p.index = index;
  std::strcpy(p.value1, first);
  std::strcpy(p.value2, second);
  return p;
}

// Runs each case once per database engine on a freshly made table. The PostgreSQL server is shared
// by the whole suite, so the table has to be dropped between cases.
class TextTableTest : public ::testing::TestWithParam<db::Engine> {
 protected:
  static void SetUpTestSuite() { server_.Start(); }
  static void TearDownTestSuite() { server_.Stop(); }
  void SetUp() override {
    std::string cs = kDefaultConnection;
    if (GetParam() == db::Engine::PostgreSQL) {
      // Without a test server the PostgreSQL cases are skipped, not failed; the SQLite ones still
      // run.
      if (!server_.get()) GTEST_SKIP() << "no PostgreSQL test server: " << server_.why();
      cs = server_.get()->ConnectionString();
    }
    db::Error error;
    db_ = db::OpenDatabase(cs, error);
    ASSERT_TRUE(db_) << error.description;
    // Rows left by an earlier case would show up in the walks below.
    db_->Execute(std::string("DROP TABLE IF EXISTS ") + kTextTable, {}, error);
    ASSERT_TRUE(CreateTextTable(*db_, error)) << error.description;
    ASSERT_TRUE(CreateTextTable(*db_, error)) << "a second time changes nothing";
  }
  void Add(int camera, LineTime t, const std::string& text) {
    db::Error error;
    ASSERT_TRUE(InsertTextRow(*db_, {t, "D:\\M4DATA\\M4DATA00001.DAT", 4096, camera, text}, error))
        << error.description;
  }
  // Every line the statements give, page after page.
  std::vector<std::string> Walk(const std::vector<_tagSEARCHPARAM>& params, int camera) {
    // The kit needs no device-type file here, since building the statement reads nothing from the
    // folder.
    CRecordKitExt kit(root_.path());
    std::vector<std::string> lines;
    // Two rows a page make even these short results cross page borders: four matching lines take
    // three statements, giving 2, 2 and 0 rows.
    TextPage page{camera, 0, 2};
    // The limit ends the walk should afterId fail to move forward.
    for (int pages = 0; pages < 20; ++pages) {
      SelectStatement statement;
      EXPECT_EQ(kit.GetSelectQueryByItemIndex(0, "20240310095900", "20240310100059", params.data(),
                                              int(params.size()), 0, page, 1024, statement),
                1);
      db::ResultSet rows;
      db::Error error;
      EXPECT_TRUE(db_->Query(statement.sql, statement.values, rows, error)) << error.description;
      for (const auto& row : rows.rows) {
        // Columns follow the select list: 0 is f_id, 5 is f_text. The last f_id read becomes the
        // lower bound of the next page.
        page.afterId = std::stoll(*row[0]);
        lines.push_back(*row[5]);
      }
      // A page that is not full is the last one.
      if (int(rows.rows.size()) < page.rows) break;
    }
    return lines;
  }

  static db::testing::SuiteServer server_;
  TempRoot root_{"dvr-recordkit"};
  std::unique_ptr<db::Database> db_;
};
db::testing::SuiteServer TextTableTest::server_;

TEST_P(TextTableTest, StatementsReadOneCamerasSpanInPagesAndBindTheClientsText) {
  const std::string drop = "'; DROP TABLE pos_text; --";
  // The day of the week (field 3) sorts before the day: 9 here must not
  // put a line of the 10th after the span's end.
  Add(0, {2024, 3, 0, 10, 9, 58, 0, 0}, "before the span");
  // Exactly on the start of the span, which is included.
  Add(0, {2024, 3, 0, 10, 9, 59, 0, 0}, "TOTAL 12.50");
  Add(1, {2024, 3, 0, 10, 9, 59, 1, 0}, "camera 1 TOTAL");
  // Stored as "2024030910100000000"; with the weekday cut out it compares as "20240310100000",
  // inside the span.
  Add(0, {2024, 3, 9, 10, 10, 0, 0, 0}, "O'Brien 100% paid");
  Add(0, {2024, 3, 0, 10, 10, 0, 30, 5}, drop);
  // Milliseconds are not part of the compared key, so this line equals the end "20240310100059"
  // and still belongs to the span.
  Add(0, {2024, 3, 0, 10, 10, 0, 59, 999}, "total again");
  Add(0, {2024, 3, 0, 10, 10, 1, 0, 0}, "after the span");

  // No condition: the four lines of camera 0 in the order they were added, without the two outside
  // the span.
  EXPECT_EQ(Walk({}, 0), (std::vector<std::string>{"TOTAL 12.50", "O'Brien 100% paid", drop, "total again"}));
  EXPECT_EQ(Walk({}, 1), std::vector<std::string>{"camera 1 TOTAL"});
  // With kAllTextCameras the camera condition is left out, and letter case does not matter.
  EXPECT_EQ(Walk({FreeText("total")}, kAllTextCameras),
            (std::vector<std::string>{"TOTAL 12.50", "camera 1 TOTAL", "total again"}));
  EXPECT_EQ(Walk({FreeText("total")}, 0), (std::vector<std::string>{"TOTAL 12.50", "total again"}));
  EXPECT_EQ(Walk({FreeText("o'brien")}, 0), std::vector<std::string>{"O'Brien 100% paid"});
  // Taken as a wildcard, the percent sign would also let "TOTAL 12.50" match, since it contains a
  // 0.
  EXPECT_EQ(Walk({FreeText("0%")}, 0), std::vector<std::string>{"O'Brien 100% paid"})
      << "a wildcard of the client is a plain character";
  // The quote travels as a bound value and the underscore of the table name is escaped, so the
  // text finds just itself and the table survives.
  EXPECT_EQ(Walk({FreeText(drop.c_str())}, 0), std::vector<std::string>{drop});
  EXPECT_TRUE(db_->TableExists(kTextTable));
}

INSTANTIATE_TEST_SUITE_P(Engines, TextTableTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto& info) {
                           // Gives the cases readable names in place of numbers.
                           return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

// Each refused call must leave the caller's statement empty, which the last check confirms for all
// three.
TEST(RecordKitTest, StatementsRefuseBadTimesAndBuffersTooSmall) {
  TempRoot root("dvr-recordkit");
  CRecordKitExt kit(root.path());
  SelectStatement statement;
  // 13 digits, one short.
  EXPECT_EQ(kit.GetSelectQueryByItemIndex(0, "2024031009590", "20240310100059", nullptr, 0, 0, {},
                                          1024, statement),
            0);
  // The right length, but the last character is not a digit.
  EXPECT_EQ(kit.GetSelectQueryByItemIndex(0, "2024031009590x", "20240310100059", nullptr, 0, 0, {},
                                          1024, statement),
            0);
  // The text up to FROM alone takes 66 characters, more than the 64 allowed.
  EXPECT_EQ(kit.GetSelectQueryByItemIndex(0, "20240310095900", "20240310100059", nullptr, 0, 0, {},
                                          64, statement),
            0)
      << "a statement that does not fit fails";
  EXPECT_TRUE(statement.sql.empty());
}

// Walks one kit through loading, item lookup, line tests and the connection text; the later steps
// depend on the type loaded last.
TEST(RecordKitTest, ItemsComeFromTheDeviceTypeFile) {
  TempRoot root("dvr-recordkit");
  std::ofstream(root.path() / "devtype5.ini") << "[ITEM_SEARCH]\nLEN=3\nDATA1=Total,2\n"
                                                 "DATA2=Cashier,1,EMP:\nDATA3=Store,1,,4\n";
  // A file without an item section: it loads, but lists no items.
  std::ofstream(root.path() / "devtype6.ini") << "[GENERAL]\nSPLIT1=7\n";
  CRecordKitExt kit(root.path());
  // Type 7 has no file and -1 is refused before a file name is made.
  EXPECT_EQ(kit.LoadData(7), 0);
  EXPECT_EQ(kit.LoadData(-1), 0);
  ASSERT_EQ(kit.LoadData(6), 1);
  EXPECT_EQ(kit.GetItemSearchElementsCount(6), 0);
  // Type 5 has to be loaded after type 6, because the line tests below use the items of the latest
  // load.
  ASSERT_EQ(kit.LoadData(5), 1);
  ASSERT_EQ(kit.GetItemSearchElementsCount(5), 3);
  _tagITEMSEARCHINFO item{};
  // Indexes start at 0, so index 1 is the DATA2 entry and index 3 is past the end of the three.
  ASSERT_EQ(kit.GetItemSearchElementByIndex(5, 1, &item), 1);
  EXPECT_STREQ(item.name, "Cashier");
  EXPECT_EQ(item.kind, 1);
  EXPECT_STREQ(item.label, "EMP:");
  EXPECT_EQ(kit.GetItemSearchElementByIndex(5, 3, &item), 0);

  struct Case {
    const char* line;
    std::vector<_tagSEARCHPARAM> params;
    bool valid;
  };
  // Item 0 is an amount with limits: 15.50 lies within 10 to 20, 20.01 does not, and an empty
  // lower limit lets 5 through. With both limits empty the line must still hold an amount. Several
  // conditions must all hold, and an item number outside the list fails the line.
  const Case cases[] = {
      {"TOTAL 15.50 EMP: ann", {Item(0, "10", "20")}, true},
      {"TOTAL 20.01", {Item(0, "10", "20")}, false},
      {"TOTAL 5", {Item(0, "", "20")}, true},
      {"no amount here", {Item(0, "", "")}, false},
      {"TOTAL 15 EMP: Ann", {Item(1, "ann", "")}, true},
      {"TOTAL 15 EMP: bob", {Item(1, "ann", "")}, false},
      {"TOTAL 15 EMP: ann", {Item(0, "10", "20"), FreeText("emp"), Item(1, "an", "")}, true},
      {"TOTAL 15 EMP: ann", {Item(0, "10", "20"), FreeText("void")}, false},
      {"0001 STORE", {Item(2, "STO", "")}, true},
      {"TOTAL 15", {Item(9, "", "")}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit.IsValidSearchRecord(c.line, c.params.data(), int(c.params.size()), 0) != 0, c.valid)
        << c.line;
  char connection[128];
  // No settings file exists yet, so the default comes back.
  ASSERT_EQ(kit.GetConnectionString(connection, sizeof connection), 1);
  EXPECT_STREQ(connection, kDefaultConnection);
  std::ofstream(root.path() / "recordkit.ini") << "[DATABASE]\nCONNECTION=Data Source=db.example;Initial Catalog=pos\n";
  // The text has 42 characters and needs 43 bytes. That the same kit sees the new file shows the
  // settings are not kept from the first call.
  EXPECT_EQ(kit.GetConnectionString(connection, 10), 0);
  ASSERT_EQ(kit.GetConnectionString(connection, sizeof connection), 1);
  EXPECT_STREQ(connection, "Data Source=db.example;Initial Catalog=pos");
}

TEST_P(TextTableTest, RowsOlderThanATimeGoAndTextsAreStoredUnchanged) {
  const std::string evil = "x')\nINSERT INTO pos_text VALUES('evil";
  // The last millisecond of the 9th, with weekday 6: its key "20240309235959" is below the limit.
  Add(0, {2024, 3, 6, 9, 23, 59, 59, 999}, "O'Brien");
  // Exactly at the limit, so it stays. The quote and line break would split the statement if the
  // text were pasted into the SQL.
  Add(1, {2024, 3, 1, 10, 0, 0, 0, 0}, evil);
  Add(0, {2024, 3, 0, 10, 0, 0, 1, 0}, "kept");
  // Seven digits give no statement at all, rather than one with a shortened limit that would
  // compare wrongly.
  EXPECT_FALSE(DeleteTextRowsBeforeStatement("2024031"));
  const auto drop = DeleteTextRowsBeforeStatement("20240310000000");
  ASSERT_TRUE(drop);
  db::Error error;
  ASSERT_TRUE(db_->Execute(drop->sql, drop->values, error)) << error.description;
  db::ResultSet rows;
  ASSERT_TRUE(db_->Query("SELECT f_text FROM pos_text ORDER BY f_id", {}, rows, error));
  ASSERT_EQ(rows.rows.size(), 2u) << "the 9th went, whatever its day of the week";
  EXPECT_EQ(rows.rows[0][0], evil);
  EXPECT_EQ(rows.rows[1][0], "kept");
}

TEST(RecordKitTest, LineTimesKeepTheirFields) {
  EXPECT_EQ(FormatLineTime({2004, 1, 4, 15, 10, 20, 30, 40}), "2004010415102030040")
      << "Thursday 2004-01-15 10:20:30.040";
  // The values differ from each other so that two swapped fields would be noticed.
  const LineTime t{2026, 12, 6, 19, 14, 5, 9, 42};
  EXPECT_EQ(FormatLineTime(t), "2026120619140509042");
  LineTime back;
  ASSERT_TRUE(ParseLineTime("2026120619140509042", back));
  EXPECT_EQ(back.day, 19);
  EXPECT_EQ(back.ms, 42);
  // 18 digits are one too few; the next text has 19 characters, but one is a letter.
  EXPECT_FALSE(ParseLineTime("202612061914050904", back));
  EXPECT_FALSE(ParseLineTime("20261206191405090x2", back));
  // As a SYSTEMTIME, every field in its place.
  const win::SYSTEMTIME s = SystemTimeOf(t);
  EXPECT_EQ(std::vector<int>({s.wYear, s.wMonth, s.wDayOfWeek, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds}),
            std::vector<int>({2026, 12, 6, 19, 14, 5, 9, 42}));
  // Going through SYSTEMTIME and back loses nothing, weekday and milliseconds included.
  EXPECT_EQ(FormatLineTime(LineTimeOf(s)), "2026120619140509042");
}

}  // namespace
