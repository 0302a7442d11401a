// The text search over a small fixture, on SQLite and on a private
// PostgreSQL server: rows the item filter refuses, a row whose picture the
// recorded-video database does not hold, and two rows on delta frames that
// share one key frame (both listed, the key frame's record written once and
// not listed); a typed value of SQL syntax matches only its own text.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "platform/db/tests/pg_test_server.h"
#include "platform/recordkit/text_table.h"
#include "sifter/search_engine.h"
#include "sifter/tests/small_store.h"

namespace sifter {
namespace {

namespace fs = std::filesystem;

// This must match the number in the devtype5.ini that SetUp writes.
constexpr int kDeviceType = 5;
// Index 0 is the first item of that file, Total, as a range item.
constexpr uint32_t kTotalItem = 0 | kKindRange << 16;

struct Listed {
  int64_t offset;
  int camera;
  tagSEARCH_FRAME_HEADER header;
  std::string text;
  int progress;  // the engine's progress position when the row came
};

// Each test runs once per database engine, and SetUp gives it new pictures, a new text table and
// its own search engine. The text rows point at the stored pictures through the path and position
// kept in frames_.
class TextSearchRun : public recstore::testing::StoreTest, public ::testing::WithParamInterface<db::Engine> {
 protected:
  // The server is started once for the suite, SQLite runs included, and shared by the tests. If it
  // is not available, only the PostgreSQL runs are skipped, in SetUp.
  static void SetUpTestSuite() { server_.Start(); }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    recstore::testing::StoreTest::SetUp();
    std::string connection = recordkit::kDefaultConnection;
    if (GetParam() == db::Engine::PostgreSQL) {
      // The skip returns from SetUp at once, and the test body does not run either.
      if (!server_.get()) GTEST_SKIP() << "no PostgreSQL test server: " << server_.why();
      connection = server_.get()->ConnectionString();
    }
    // getenv gives null for an unset variable, from which no path can be made, so DVR_ROOT must be
    // set by this point.
    devices_ = fs::path(std::getenv("DVR_ROOT")) / "DV";
    fs::create_directories(devices_);
    std::ofstream(devices_ / "devtype5.ini") << "[ITEM_SEARCH]\nLEN=1\nDATA1=Total,2,TOTAL\n";
    // BuildQuery reads the connection back from this file, so the search opens the same database
    // that text_ fills below.
    std::ofstream(devices_ / "recordkit.ini") << "[DATABASE]\nCONNECTION=" << connection << "\n";

    // Frame 7 carries an overlay text longer than the text buffer.
    ASSERT_NO_FATAL_FAILURE(testing::WriteFrames(0, 8, 4, {{7, std::string(6000, 'L')}}, &frames_));
    // With a key frame every 4 pictures the keys are frames 0 and 4. Frames 1 and 2 therefore both
    // need frame 0, which the shared key frame test depends on.
    ASSERT_TRUE(frames_[0].key && !frames_[1].key && !frames_[2].key && frames_[4].key);
    db::Error error;
    text_ = db::OpenDatabase(connection, error);
    ASSERT_TRUE(text_) << error.description;
    // The PostgreSQL server outlives a single test, so a table left by the test before has to go,
    // or its rows would be found again.
    text_->Execute(std::string("DROP TABLE IF EXISTS ") + recordkit::kTextTable, {}, error);
    ASSERT_TRUE(recordkit::CreateTextTable(*text_, error)) << error.description;
    Row(1, "TOTAL 12.50 ITEM A");
    Row(2, "TOTAL 3.00 ITEM B");
    Row(5, "TOTAL 99.00 ITEM C");  // outside the range the item condition asks
    Row(3, "TOTAL 7.00 ITEM D", "Q:\\M4DATA\\M4DATA00001.DAT");  // a drive the database does not know
    Row(4, "x' OR '1'='1");
    Row(6, "x OR 1=1");
    Row(7, "LONG OVERLAY");
    // The size is that of the pictures WriteFrames encodes.
    ASSERT_EQ(engine_.Init(352, 240), 1);
  }

  // Adds one text row for a stored frame. Another savePath replaces only the file name; time and
  // position stay those of the frame. A failed assertion here leaves this function but not SetUp.
  void Row(int frame, const std::string& text, const std::string& savePath = {}) {
    const testing::StoredFrame& f = frames_[size_t(frame)];
    db::Error error;
    ASSERT_TRUE(recordkit::InsertTextRow(
        *text_, {recordkit::LineTimeOf(f.time), savePath.empty() ? f.savePath : savePath, f.savePos, 0, text}, error))
        << error.description;
  }

  // Runs one search to its end and returns the rows in the order reported, checking the closing
  // state, progress and hit count on the way.
  std::vector<Listed> Search(const std::array<ConditionRow, kTextConditions>& rows, int camera = 0) {
    recordkit::CRecordKitExt kit(devices_);
    TextSearch search;
    search.start = testing::SmallStoreTime(0);
    search.end = testing::SmallStoreTime(11);
    // Frame 11 is not stored; it only sets the end at 11 x 5 = 55 seconds, which is the progress
    // range checked below. The last stored frame, 7, lies at 35 seconds.
    search.deviceType = kDeviceType;
    search.deviceFolder = devices_;
    EXPECT_TRUE(BuildQuery(kit, kDeviceType, camera, search.start, search.end, rows, search.connection, search.query));
    std::vector<Listed> listed;
    // The lock guards the list in case rows arrive on a thread of the engine's own.
    std::mutex lock;
    int ended = 1;
    std::string reason;
    EXPECT_TRUE(engine_.StartTextSearch(
        search,
        [&](int64_t offset, int cam, const tagSEARCH_FRAME_HEADER& h, const std::string& text) {
          std::lock_guard hold(lock);
          listed.push_back({offset, cam, h, text, engine_.progressPosition()});
        },
        [&](int state) { ended = state; }, &reason))
        << reason;
    // The callbacks hold references to the locals of this function, so it must not return before
    // the search has ended.
    engine_.WaitForEnd();
    EXPECT_EQ(ended, kStateTextEnd);
    EXPECT_EQ(engine_.progressRange(), 55);
    EXPECT_EQ(engine_.progressPosition(), 55) << "the whole span once ended";
    EXPECT_EQ(engine_.hitCount(), int(listed.size()));
    return listed;
  }

  static db::testing::SuiteServer server_;
  fs::path devices_;
  std::vector<testing::StoredFrame> frames_;
  std::unique_ptr<db::Database> text_;
  CSearchEngine engine_;
};
db::testing::SuiteServer TextSearchRun::server_;

TEST_P(TextSearchRun, RowsOnDeltaFramesShareOneUnlistedKeyFrameRecord) {
  // 12.50, 3.00 and 7.00 lie within 1 to 20 and 99.00 does not. The 7.00 row passes the condition
  // and drops out only because its picture cannot be found.
  const std::vector<Listed> listed = Search({ConditionRow{kTotalItem, true, "1", "20"}, ConditionRow{}, ConditionRow{}});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].text, "TOTAL 12.50 ITEM A");
  EXPECT_EQ(listed[1].text, "TOTAL 3.00 ITEM B");
  for (size_t i = 0; i < 2; ++i) {
    // Row i was stored with frame i + 1, so the header must carry the time of that delta frame and
    // not of its key frame.
    EXPECT_EQ(recstore::TimeKey(listed[i].header.time), recstore::TimeKey(frames_[i + 1].time));
    EXPECT_EQ(listed[i].camera, 0);
    EXPECT_EQ(listed[i].header.keyFlag, 0u);
    EXPECT_EQ(listed[i].progress, 5 * int(i + 1)) << "seconds from the start to the row's frame";
  }

  // The results file: the key frame (its row's text, not listed), then the two rows linked to it.
  const std::optional<ResultRecord> key = engine_.results().Read(0);
  // The key frame's record is written before the first row that needs it, so it stands at offset
  // 0.
  ASSERT_TRUE(key);
  // -1 means that the record needs no other one, as a key frame decodes by itself.
  EXPECT_EQ(key->head.keyFrameLink, -1);
  EXPECT_EQ(key->head.frame.keyFlag, 1u);
  EXPECT_EQ(key->head.frame.listFlag, 0u);
  EXPECT_EQ(recstore::TimeKey(key->head.frame.time), recstore::TimeKey(frames_[0].time));
  ASSERT_EQ(key->extras.size(), 1u);
  // The text is that of the first row that needed the key frame; the second row reuses the record
  // and leaves it as it is.
  EXPECT_EQ(key->extras[0], "TOTAL 12.50 ITEM A");
  for (const Listed& l : listed) {
    const std::optional<ResultRecord> r = engine_.results().Read(l.offset);
    ASSERT_TRUE(r);
    // The link is the offset of the key frame's record in the results file, here 0 for both rows.
    EXPECT_EQ(r->head.keyFrameLink, 0);
    EXPECT_EQ(r->head.frame.listFlag, 1u);
    ASSERT_EQ(r->extras.size(), 1u);
    EXPECT_EQ(r->extras[0], l.text);
  }
  const std::optional<ResultRecord> last = engine_.results().Read(listed[1].offset);
  // The end of the second row's record must be the end of the file, so nothing was written after
  // it.
  EXPECT_EQ(listed[1].offset + 72 + 4 + int64_t(last->extras[0].size()) + int64_t(last->data.size()),
            engine_.results().size())
      << "three records and no more";

  // A row shows its own picture.
  ASSERT_TRUE(engine_.ShowRecord(listed[1].offset));
  // The time shown is that of delta frame 2, not of the key frame it is decoded from.
  EXPECT_EQ(recstore::TimeKey(engine_.display().header().time), recstore::TimeKey(frames_[2].time));
  EXPECT_EQ(engine_.display().width(), 352);
}

TEST_P(TextSearchRun, ATypedValueOfSqlSyntaxMatchesOnlyItsText) {
  // Pasted into the statement, this text would close the quote and make the condition true for
  // every row. As a bound value it finds one row, and not even the similar "x OR 1=1".
  const std::vector<Listed> listed =
      Search({ConditionRow{kFullTextData, false, "x' OR '1'='1", ""}, ConditionRow{}, ConditionRow{}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, "x' OR '1'='1");
  // Frame 4 is itself a key frame, so its record is listed and links to no other.
  EXPECT_EQ(listed[0].header.keyFlag, 1u);
  EXPECT_EQ(engine_.results().Read(listed[0].offset)->head.keyFrameLink, -1);
  // Every row with a picture, for an all-camera search without conditions.
  const std::vector<Listed> all = Search({ConditionRow{}, ConditionRow{}, ConditionRow{}}, kAllCameras);
  std::vector<std::string> texts;
  for (const Listed& l : all) texts.push_back(l.text);
  // The rows come in the order they were inserted, not by time: ITEM C on frame 5 stands before
  // the text on frame 4. Only ITEM D is absent, for want of a picture.
  EXPECT_EQ(texts, (std::vector<std::string>{"TOTAL 12.50 ITEM A", "TOTAL 3.00 ITEM B", "TOTAL 99.00 ITEM C",
                                             "x' OR '1'='1", "x OR 1=1", "LONG OVERLAY"}));
}

TEST_P(TextSearchRun, AnOverlayTextLongerThanTheBufferIsCutThere) {
  // The typed text is in lower case and the stored row in capitals, so this also checks that full
  // text ignores case on both engines.
  const std::vector<Listed> listed =
      Search({ConditionRow{kFullTextData, false, "long overlay", ""}, ConditionRow{}, ConditionRow{}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].header.textFlag, 1u);
  const std::optional<ResultRecord> r = engine_.results().Read(listed[0].offset);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->textHeader);
  // The stored length is lowered along with the text, from 6000 to what fits before the
  // terminator, so header and text agree.
  EXPECT_EQ(r->textHeader->textLength, kMaxTextBytes - 1);
  EXPECT_EQ(r->text, std::string(kMaxTextBytes - 1, 'L'));
}

TEST_P(TextSearchRun, ASearchThatCannotStartSaysWhy) {
  TextSearch search;
  search.start = testing::SmallStoreTime(1);
  search.end = testing::SmallStoreTime(0);
  search.connection = recordkit::kDefaultConnection;
  // Any non-empty start gets past the check for a missing query, so the reversed span is the only
  // thing left to refuse.
  search.query.start = "x";
  std::string reason;
  EXPECT_FALSE(engine_.StartTextSearch(search, {}, {}, &reason));
  EXPECT_EQ(reason, "Error, the range is over!");
  // The span is now valid and the query emptied, which brings up the next reason.
  search.end = testing::SmallStoreTime(5);
  search.query = {};
  EXPECT_FALSE(engine_.StartTextSearch(search, {}, {}, &reason));
  EXPECT_EQ(reason, "Fail to make query");
  search.query.start = "20260328100000";
  // Span and query now pass, and the path leads to no server, so only opening the database can
  // fail.
  search.connection = "Data Source=" + (fs::path(std::getenv("DVR_ROOT")) / "no-server").string() +
                      ";Initial Catalog=postgres;User ID=dvr";
  EXPECT_FALSE(engine_.StartTextSearch(search, {}, {}, &reason));
  EXPECT_EQ(reason, "Error, open text database!");
}

// The names replace the default numbering, so a failing run shows its engine.
INSTANTIATE_TEST_SUITE_P(Engines, TextSearchRun, ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto& info) { return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace sifter
