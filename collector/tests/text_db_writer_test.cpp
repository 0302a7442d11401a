// The text database writer against SQLite and PostgreSQL: texts stored
// unchanged through bound values, the row's time, deletion by the oldest
// recording, and the items the recorder publishes.

#include "collector/text_db_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/db/tests/pg_test_server.h"
#include "platform/recordkit/record_kit.h"
#include "platform/recordkit/text_table.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/tests/temp_root.h"

using namespace collector;

namespace {

// Builds a feed item that the writer accepts. The struct starts zeroed and strncpy stops one byte
// short of the field, so the path stays terminated. textLength stays 0, which does not matter to
// Write, as it takes the text separately.
tagLIVE_TEXT_INFO Item(uint32_t camera, win::SYSTEMTIME time, const char* path = "") {
  tagLIVE_TEXT_INFO info{};
  info.databaseNo = 27;
  info.camera = camera;
  info.time = time;
  std::strncpy(info.path, path, sizeof info.path - 1);
  info.position = 4096;
  return info;
}

// Thursday 2004-01-15 10:20:30.040.
constexpr win::SYSTEMTIME kThursday{2004, 1, 4, 15, 10, 20, 30, 40};

// Runs each test once per engine, on a table created anew for that test.
class TextDbWriterTest : public ::testing::TestWithParam<db::Engine> {
 protected:
  // The server is started once for the whole suite and shared by its tests.
  static void SetUpTestSuite() { server_.Start(); }
  static void TearDownTestSuite() { server_.Stop(); }
  void SetUp() override {
    std::string cs = recordkit::kDefaultConnection;
    if (GetParam() == db::Engine::PostgreSQL) {
      // Skipping in SetUp also skips the test body, so without a server the SQLite runs still
      // count.
      if (!server_.get()) GTEST_SKIP() << "no PostgreSQL test server: " << server_.why();
      cs = server_.get()->ConnectionString();
    }
    db::Error error;
    db_ = db::OpenDatabase(cs, error);
    ASSERT_TRUE(db_) << error.description;
    // The PostgreSQL server outlives a single test, so rows left by an earlier one would otherwise
    // show up in Rows().
    db_->Execute(std::string("DROP TABLE IF EXISTS ") + recordkit::kTextTable, {}, error);
    writer_ = std::make_unique<CTextDbWriter>(*db_);
    ASSERT_TRUE(writer_->Prepare(error)) << error.description;
  }
  // Reads the table in order of f_id with every value as text, so that one comparison fits both
  // engines; a null becomes "NULL".
  std::vector<std::vector<std::string>> Rows() {
    db::ResultSet rows;
    db::Error error;
    EXPECT_TRUE(db_->Query(std::string("SELECT f_systime, f_savepath, f_savepos, f_cam, f_text "
                                       "FROM ") + recordkit::kTextTable + " ORDER BY f_id",
                           {}, rows, error))
        << error.description;
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows.rows) {
      out.emplace_back();
      for (const auto& value : row) out.back().push_back(value.value_or("NULL"));
    }
    return out;
  }
  void Write(const tagLIVE_TEXT_INFO& info, const std::string& text) {
    db::Error error;
    ASSERT_TRUE(writer_->Write(info, text, error)) << error.description;
  }

  static db::testing::SuiteServer server_;
  TempRoot root_{"dvr-collector"};
  // Declared before writer_ and therefore destroyed after it, because the writer keeps only a
  // pointer to this database.
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<CTextDbWriter> writer_;
};
db::testing::SuiteServer TextDbWriterTest::server_;

TEST_P(TextDbWriterTest, DeviceTextIsStoredUnchangedAsOneRow) {
  // Pasted into a statement, this text would close the literal and begin a second insert. As a
  // bound value it has to come back as the text of a single row.
  const std::string evil = "x')\nINSERT INTO pos_text VALUES('evil";
  std::vector<std::pair<int, std::string>> notices;
  writer_->SetNotice([&](const dvr::records::tagPOS_CMS_RECORD& r) { notices.emplace_back(r.rowId, r.text); });
  Write(Item(1, kThursday, "/data/M4DATA00001.DAT"), "O'Brien");
  Write(Item(2, kThursday), evil);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // The stored time reads 2004 01 04 15 10 20 30 040: the two digits after the month are the day
  // of the week (4, Thursday), then come day, hour, minute, second and three digits of
  // milliseconds.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"2004010415102030040", "/data/M4DATA00001.DAT",
                                               "4096", "1", "O'Brien"}));
  EXPECT_EQ(rows[1][4], evil);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].second, "O'Brien");
  EXPECT_EQ(notices[1].second, evil);
  // The id in a notice is read after its own insert, so two writes in a row give neighbouring ids.
  EXPECT_EQ(notices[1].first, notices[0].first + 1);
}

TEST_P(TextDbWriterTest, ItemsOfNoDeviceTypeAreRefused) {
  // 0 and 257 lie outside the range of device types, and 0xFFFFFFFF would be -1 if it were
  // compared as a signed number. The writer holds one database for all types here, so this also
  // shows that the range is checked before that database is chosen.
  for (const uint32_t databaseNo : {0u, 257u, 0xFFFFFFFFu}) {
    tagLIVE_TEXT_INFO info = Item(0, kThursday);
    info.databaseNo = databaseNo;
    db::Error error;
    EXPECT_FALSE(writer_->Write(info, "text", error)) << databaseNo;
  }
  EXPECT_TRUE(Rows().empty());
}

TEST_P(TextDbWriterTest, AnUnterminatedPathIsCutAtItsField) {
  tagLIVE_TEXT_INFO info = Item(0, kThursday);
  // Leaves no terminator anywhere in the field, so the writer has to stop at the field's size and
  // store exactly that many characters.
  std::memset(info.path, 'p', sizeof info.path);
  Write(info, "line");
  EXPECT_EQ(Rows().at(0)[1], std::string(sizeof info.path, 'p'));
}

TEST_P(TextDbWriterTest, RowsBeforeTheOldestRecordingAreDeleted) {
  // The limit is compared by whole seconds. This row, one second before 10:20:30, goes although
  // its 999 ms bring it within 41 ms of the limit; the row in the same second stays.
  Write(Item(0, {2004, 1, 4, 15, 10, 20, 29, 999}), "older");
  Write(Item(0, kThursday), "same second");
  Write(Item(0, {2004, 1, 5, 16, 0, 0, 0, 0}), "newer");
  db::Error error;
  ASSERT_TRUE(writer_->DeleteBefore(kThursday, error)) << error.description;
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][4], "same second");
  EXPECT_EQ(rows[1][4], "newer");
}

INSTANTIATE_TEST_SUITE_P(Engines, TextDbWriterTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto& info) {
                           // The engine's name becomes the end of the test's name, so a failure
                           // shows which database it came from.
                           return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

TEST(TextDbWriterFeed, PublishedItemsBecomeRowsAndTheOldestTimeDeletes) {
  TempRoot root{"dvr-collector-feed"};
  db::Error error;
  auto database = db::OpenDatabase(recordkit::kDefaultConnection, error);
  ASSERT_TRUE(database) << error.description;
  CTextDbWriter writer(*database);
  ASSERT_TRUE(writer.Prepare(error)) << error.description;
  // An old row that the published oldest time has to remove; if it stayed, the query below would
  // find two rows.
  ASSERT_TRUE(writer.Write(Item(0, {2003, 6, 1, 1, 0, 0, 0, 0}), "last year", error));

  // What the recorder publishes after storing the frames.
  const std::string text = "20/06/24  03:48PM  22  APB Use OK  9497    Open  Relay1  IN";
  const tagLIVE_TEXT_INFO item = Item(1, kThursday, "/data/M4DATA00002.DAT");
  ASSERT_TRUE(SHF_WriteTextInfo(&item, text.data(), uint32_t(text.size()), nullptr, 0));
  tagLIVE_TEXT_INFO none = Item(1, kThursday);
  // An item without a device type is taken from the feed and refused. It must neither count as
  // written nor hold up the feed.
  none.databaseNo = 0;
  ASSERT_TRUE(SHF_WriteTextInfo(&none, "x", 1, nullptr, 0));
  // The limit equals the time of the item published above, which is not earlier than it and so
  // survives.
  ASSERT_TRUE(SHF_WriteDBPosInfo(&kThursday));

  // Two items were published, but only the stored one is counted.
  EXPECT_EQ(writer.TakeFeed(), 1);
  EXPECT_EQ(writer.TakeFeed(), 0);  // each item is taken once
  db::ResultSet rows;
  ASSERT_TRUE(database->Query("SELECT f_cam, f_savepath, f_text FROM pos_text ORDER BY f_id", {},
                              rows, error));
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(*rows.rows[0][0], "1");
  EXPECT_EQ(*rows.rows[0][1], "/data/M4DATA00002.DAT");
  EXPECT_EQ(*rows.rows[0][2], text);
  SHF_Close();
}

}  // namespace

namespace {

// The notice has to carry the item's fields over to the record the listener gets, and come once
// per stored row.
TEST(TextDbWriterNotice, EachStoredRowIsToldWithItsIdAndTheTextUnchanged) {
  TempRoot root{"dvr-collector-notice"};
  db::Error error;
  auto database = db::OpenDatabase(recordkit::kDefaultConnection, error);
  ASSERT_TRUE(database) << error.description;
  CTextDbWriter writer(*database);
  ASSERT_TRUE(writer.Prepare(error)) << error.description;
  std::vector<dvr::records::tagPOS_CMS_RECORD> notices;
  writer.SetNotice([&](const dvr::records::tagPOS_CMS_RECORD& r) { notices.push_back(r); });

  tagLIVE_TEXT_INFO item = Item(3, kThursday, "/data/M4DATA00007.DAT");
  // Arrives in the notice as queryValue.
  item.textMode = 2;
  ASSERT_TRUE(writer.Write(item, "O'Brien", error)) << error.description;
  // Longer than the text field of the notice, to show where the notice is cut.
  const std::string longText(1500, 'L');
  ASSERT_TRUE(writer.Write(Item(3, kThursday), longText, error)) << error.description;
  tagLIVE_TEXT_INFO refused = item;
  // A refused item returns before the notice is reached, so the count below stays at two.
  refused.databaseNo = 0;
  EXPECT_FALSE(writer.Write(refused, "x", error));

  ASSERT_EQ(notices.size(), 2u);
  const auto& first = notices[0];
  EXPECT_EQ(first.rowId, 1);
  EXPECT_EQ(first.databaseNo, 27);
  EXPECT_STREQ(first.path, "/data/M4DATA00007.DAT");
  EXPECT_EQ(first.position, 4096u);
  EXPECT_EQ(first.queryValue, 2);
  // Compares all the fields at once, including the day of the week and the milliseconds.
  EXPECT_EQ(std::memcmp(&first.time, &kThursday, sizeof kThursday), 0);
  EXPECT_STREQ(first.text, "O'Brien");
  EXPECT_EQ(notices[1].rowId, 2);
  // The record keeps one byte for the terminator, so the listener gets one character less than the
  // field's size.
  EXPECT_EQ(std::string(notices[1].text), longText.substr(0, sizeof notices[1].text - 1));
}

TEST(TextDbWriterConnections, OnlyTheDeviceTypesInUseAreStored) {
  TempRoot root{"dvr-collector-inuse"};
  // Holds a type's number at its own index and 0 elsewhere. The writer goes through the values and
  // passes over the zeros.
  std::vector<int> inUse(257, 0);
  inUse[27] = 27;
  inUse[3] = 3;
  CTextDbWriter writer(inUse, root.path() / "DV");
  db::Error error;
  ASSERT_TRUE(writer.Prepare(error)) << error.description;
  tagLIVE_TEXT_INFO item = Item(0, kThursday);
  for (const uint32_t number : {27u, 3u, 5u}) {
    item.databaseNo = number;
    // 27 and 3 are in the list and must be stored; 5 is a valid type number but not in use, so it
    // has no connection and is refused.
    EXPECT_EQ(writer.Write(item, "type " + std::to_string(number), error), number != 5) << number;
  }
  // Both rows are read back through the default connection, so the two types ended up in the same
  // database.
  auto database = db::OpenDatabase(recordkit::kDefaultConnection, error);
  ASSERT_TRUE(database);
  db::ResultSet rows;
  ASSERT_TRUE(database->Query("SELECT f_text FROM pos_text ORDER BY f_id", {}, rows, error));
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(*rows.rows[0][0], "type 27");
  EXPECT_EQ(*rows.rows[1][0], "type 3");
}

TEST(FailedStatementLog, AFailedStatementIsOneLineAndTheLogIsRotated) {
  TempRoot root{"dvr-collector-log"};
  const auto file = root.path() / "Collect.dat";
  // The fields run year, month, day of the week, day, so this is 2 March 2026, 10:05:09.
  const win::SYSTEMTIME t{2026, 3, 1, 2, 10, 5, 9, 0};
  // The small limit makes a few lines enough for a rotation, and the fixed clock makes the name of
  // the backup predictable.
  CFailedStatementLog log(file, 200, [&] { return t; });
  ASSERT_TRUE(log.Append("INSERT INTO pos_text VALUES (?, ?)", {int64_t{7}, std::string("a\nb'\x01")}));
  std::ifstream in(file);
  std::string line, rest;
  std::getline(in, line);
  // The time is written without leading zeros. Numbers stand bare and texts in quotes, with the
  // newline and the control byte written as escapes, so the entry cannot break into two lines.
  EXPECT_EQ(line, "[2026-3-2 10:5:9] INSERT INTO pos_text VALUES (?, ?) [7, 'a\\nb'\\x01']");
  EXPECT_FALSE(std::getline(in, rest));
  in.close();

  // Past its limit the log goes to its backup name and starts again.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(log.Append(std::string(60, 'x'), {}));
  EXPECT_LT(std::filesystem::file_size(file), 200u);
  // Unlike the time inside the log, the time in the backup's name is padded with zeros.
  const auto backup = root.path() / "Collect20260302 100509.bak";
  EXPECT_TRUE(std::filesystem::exists(backup));
  size_t backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root.path()))
    backups += entry.path().extension() == ".bak";
  EXPECT_EQ(backups, 1u);
}

TEST(FailedStatementLog, TheWriterLogsAStatementThatFailsAndTellsEachOutcome) {
  TempRoot root{"dvr-collector-fail"};
  db::Error error;
  auto database = db::OpenDatabase(recordkit::kDefaultConnection, error);
  ASSERT_TRUE(database) << error.description;
  CTextDbWriter writer(*database);  // no table: the insert fails
  auto log = std::make_shared<CFailedStatementLog>(root.path() / "Collect.dat");
  writer.SetFailedStatementLog(log);
  std::vector<bool> activity;
  writer.SetActivity([&](bool ok) { activity.push_back(ok); });
  EXPECT_FALSE(writer.Write(Item(0, kThursday), "lost line", error));
  ASSERT_TRUE(writer.Prepare(error));
  EXPECT_TRUE(writer.Write(Item(0, kThursday), "kept line", error));
  // One entry for each insert. Creating the table in between does not go through the reporting
  // path, so it adds none.
  EXPECT_EQ(activity, (std::vector<bool>{false, true}));
  std::ifstream in(log->path());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // The log holds the bound values as well as the statement, so the text that was not stored can
  // still be read there.
  EXPECT_NE(line.find("'lost line'"), std::string::npos) << line;
}

}  // namespace
