// The text searches and jumps of the main port end to end.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/db/tests/pg_test_server.h"

#include "remotegate/tests/text_search_fixture.h"

using namespace rgate;
using namespace rgate::testing;

namespace {

using TextSearchTest = TextSearchFixture;

// The same searches with the text database in SQLite and on a PostgreSQL
// server of the test's own.
class TextSearchEngines : public TextSearchFixture, public ::testing::WithParamInterface<db::Engine> {
 protected:
  // One server serves the whole suite, from before its first test until after its last, so the
  // tests share its database and rely on Record to drop and rebuild the text table.
  static void SetUpTestSuite() { server_.Start(); }
  static void TearDownTestSuite() { server_.Stop(); }
  // The base SetUp must run first, because it creates the DV folder into which UseTextServer
  // writes recordkit.ini. SQLite runs keep the default connection; without a PostgreSQL server the
  // skip keeps the test body from running.
  void SetUp() override {
    TextSearchFixture::SetUp();
    if (GetParam() != db::Engine::PostgreSQL) return;
    if (!server_.get()) GTEST_SKIP() << "no PostgreSQL test server: " << server_.why();
    UseTextServer(server_.get()->ConnectionString());
  }
  static db::testing::SuiteServer server_;
};
db::testing::SuiteServer TextSearchEngines::server_;

TEST_F(TextSearchTest, ListsShowTheEventTypesAndTheItemsOfACamerasDeviceType) {
  std::vector<StoredLine> none;
  Record(none);
  Start();
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  // The four digits are the byte length of the list: "Sale,Refund," is 12, so the reply has 3 + 4
  // + 12 = 19 bytes. The empty TYPE2 adds no name, though the byte before the digits is still 3.
  // The literal is split because \x03 directly followed by 0012 would be read as one hex escape.
  EXPECT_EQ(client.Exchange(std::string("EL\0\0\0\0", 6)),
            std::vector<std::string>{std::string("EL\x03" "0012Sale,Refund,", 19)});
  auto items = [&](int camera) {
    return client.Exchange(std::string("EL\x01", 3) + char(camera) + std::string(2, '\0'));
  };
  // Total has no label and is read as a number after its name, hence 1; Cashier has the label
  // EMP:, hence 0. The entries take 7 + 9 = 16 bytes.
  EXPECT_EQ(items(0), std::vector<std::string>{std::string("EL\x02" "00161Total,0Cashier,", 23)});
  EXPECT_EQ(items(3), std::vector<std::string>{std::string("EL\0" "0002X,", 9)}) << "no device";
  EXPECT_EQ(items(2), std::vector<std::string>{std::string("EL\0" "00020,", 9)}) << "no items";
}

// Two of the eight lines become hits. 30.00 lies outside 10 to 20, the empty line and "no amount"
// do not match, and two lines belong to camera 1. The 15.00 line passes the text test but is
// dropped because no picture is found at its position.
TEST_P(TextSearchEngines, AConditionSearchFindsOnlyTheCamerasLinesWithTheirPictures) {
  std::vector<StoredLine> lines = {
      {0, 3, "SALE TOTAL 12.50 EUR"},   {1, 3, "camera 1 TOTAL 12.00 EUR"},
      {1, 4, "camera 1 TOTAL 13.00 EUR", 0, 0},  // another camera's line, whatever its picture
      {0, 8, ""},                       {0, 9, "TOTAL 30.00 EUR"},
      {0, 11, "TOTAL 15.00 EUR", 1u << 30},  // its picture is not there
      {0, 13, "it's TOTAL 19.99 EUR"},  {0, 14, "no amount"},
  };
  // Record also fills in savePos where a line holds 0; the position check below needs that value.
  Record(lines);
  Start();
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  ASSERT_TRUE(client.Send(Search(0, kTermSwitch | kAmountSwitch, kAmountBetween, "total//x/10,20/")));
  const auto hits = Hits(client);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(LineOf(hits[0]), "SALE TOTAL 12.50 EUR");
  EXPECT_EQ(LineOf(hits[1]), "it's TOTAL 19.99 EUR");
  for (int i = 0; i < 2; ++i) {
    // The numbers run 1, 2 without a gap, although the 15.00 line between the two hits was dropped
    // for its picture.
    EXPECT_EQ(NumberOf(hits[size_t(i)]), i + 1);
    EXPECT_EQ(uint8_t(hits[size_t(i)][13]), 0) << "the camera of the request";
  }
  // Adding 1000000000 and replacing the leading 1 pads the position to ten digits: 3400 becomes
  // 1000003400, then 0000003400. This works for positions below 1000000000.
  EXPECT_EQ(hits[0].substr(18, 10), std::to_string(1000000000 + lines[0].savePos).replace(0, 1, "0"));
  // Frame 3 lies at exactly 10:00:00.000: 07 E8 is 2024, high byte first, then month 3, day 10,
  // hour 10, and zeros for minute, second and two bytes of milliseconds.
  EXPECT_EQ(hits[0].substr(2, 9), std::string("\x07\xE8\x03\x0A\x0A\x00\x00\x00\x00", 9));
  EXPECT_EQ(hits[2].size(), 58u);
  EXPECT_EQ(hits[2].substr(18), std::string(40, '\0'));

  // The picture of the first hit: its key frame, then the frame with its text.
  char head[40];
  // The format yields 21 digits, the camera last. With "ES", ten position digits, five zero bytes
  // and 25 bytes copied from the hit, the request has 2 + 21 + 10 + 5 + 25 = 63 bytes.
  std::snprintf(head, sizeof head, "%04d%02d%02d%02d%02d%02d%02d%03d%02d", 2024, 3, 10, 10, 0, 0, 0, 0, 0);
  std::string request = std::string("ES") + head + hits[0].substr(18, 10) + std::string(5, '\0') +
                        hits[0].substr(28, 25);
  ASSERT_EQ(request.size(), 63u);
  const auto picture = client.Exchange(request);
  ASSERT_EQ(picture.size(), 2u);
  // Flag 2 marks a key frame sent ahead of the wanted frame, which follows with flag 0. The jump
  // test shows the other case, a wanted key frame that comes alone with flag 1.
  EXPECT_EQ(ParseStep(picture[0]).KeyFlag(), 2);
  EXPECT_EQ(ParseStep(picture[0]).Id(), KnownRecording::Id(0, 0));
  EXPECT_EQ(ParseStep(picture[1]).KeyFlag(), 0);
  EXPECT_EQ(ParseStep(picture[1]).Id(), KnownRecording::Id(0, 3));
  // Another camera's number, a date out of range, a position of another frame.
  std::string other = request;
  other[2 + 20] = '1';
  EXPECT_EQ(client.Exchange(other), std::vector<std::string>{ErrorReply("02")});
  std::string month13 = request;
  month13.replace(2 + 4, 2, "13");
  EXPECT_EQ(client.Exchange(month13), std::vector<std::string>{ErrorReply("02")});
  std::string moved = request;
  moved.replace(2 + 21, 10, "0000000008");
  EXPECT_EQ(client.Exchange(moved), std::vector<std::string>{ErrorReply("02")});
}

TEST_P(TextSearchEngines, ItemSearchValuesAreOnlyData) {
  std::vector<StoredLine> lines = {
      {0, 3, "TOTAL 12.50 EMP: ann"},
      {0, 4, "'; DROP TABLE pos_text; -- TOTAL 14"},
      {0, 5, "TOTAL 25 EMP: bob"},
      {0, 6, "O'Brien TOTAL 11 EMP: ann"},
  };
  Record(lines);
  Start();
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  ASSERT_EQ(client.Exchange(std::string("EL\x01\0\0\0", 6)).size(), 1u);
  // Returns the line texts of one search. The closing message is exactly 58 bytes and "<timeout>"
  // is shorter, so the size test leaves both out.
  auto lineTexts = [&](const std::string& conditions) {
    EXPECT_TRUE(client.Send(Search(0, 0, 0, conditions)));
    std::vector<std::string> texts;
    for (const auto& hit : Hits(client))
      if (hit.size() > 58) texts.push_back(LineOf(hit));
    return texts;
  };
  // Item 0 is Total, here from 10 to 20: 12.50, 14 and 11 match, 25 does not.
  EXPECT_EQ(lineTexts("2 0,10,20/"),
            (std::vector<std::string>{lines[0].text, lines[1].text, lines[3].text}));
  // Both conditions must hold: item 1 is Cashier, read after EMP:, so the 14 line, which has no
  // such label, drops out.
  EXPECT_EQ(lineTexts("2 0,10,20/2 1,ann/"), (std::vector<std::string>{lines[0].text, lines[3].text}));
  EXPECT_EQ(lineTexts("1 '; DROP TABLE pos_text/"), std::vector<std::string>{lines[1].text});
  EXPECT_EQ(lineTexts("1 o'brien/"), std::vector<std::string>{lines[3].text});
  EXPECT_EQ(lineTexts("2 0,10,20/"),
            (std::vector<std::string>{lines[0].text, lines[1].text, lines[3].text}))
      << "the table is intact";
}

INSTANTIATE_TEST_SUITE_P(Engines, TextSearchEngines,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         [](const auto& info) {
                           // gtest builds the test names from these strings, so they must be
                           // unique and made of letters and digits.
                           return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

TEST_F(TextSearchTest, WithoutItsTableASearchEndsItsListAndSaysWhy) {
  std::vector<StoredLine> none;
  Record(none);
  db::Error error;
  // Record has just created the table, so it is dropped after that and before the server starts.
  ASSERT_TRUE(db::OpenDatabase(connection_, error)->Execute("DROP TABLE pos_text", {}, error));
  Start();
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  ASSERT_TRUE(client.Send(Search(0, kTermSwitch, 0, "total/")));
  EXPECT_EQ(Hits(client), std::vector<std::string>{TextListEnd(0)});
  // The log can be read at once: the worker writes its entry before it sends the closing message
  // that Hits waits for.
  std::ifstream log(win::ToNativePath("C:\\rgatelog.txt"));
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("[TextSearch] the text query failed"), std::string::npos) << text;
  EXPECT_EQ(client.Exchange("NT12345").size(), 0u) << "the session goes on";
}

TEST_F(TextSearchTest, ASecondSearchStopsTheFirstWhichStillCloses) {
  std::vector<StoredLine> lines;
  // The lines spread over frames 3 to 22, so their pictures exist. At a pause of 10 ms after each
  // hit, 10000 hits would take at least 100 seconds, which makes the 5 second limit below proof of
  // an early stop.
  for (int i = 0; i < 10000; ++i) lines.push_back({0, 3 + i % 20, "TOTAL 15 EUR"});
  Record(lines);
  Start();
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  ASSERT_TRUE(client.Send(Search(0, kTermSwitch, 0, "total/")));
  ASSERT_TRUE(client.ReadMessage());  // the first hit: the search runs
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.Send(Search(0, kTermSwitch, 0, "nothing like it/")));
  // Hits returns at the first closing message, which is the first search's: the second worker
  // starts only after the first has been joined, so the two lists cannot mix.
  const auto first = Hits(client);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back().size(), 58u) << "the first list closes";
  EXPECT_LT(first.size(), 1000u);
  // The longer time-out leaves room for a search that tests all 10000 lines and sends nothing
  // until its end.
  EXPECT_EQ(Hits(client, 20000), std::vector<std::string>{TextListEnd(0)}) << "the second finds nothing";
}

TEST_F(TextSearchTest, JumpsDeliverTheKeyFrameThenTheFrame) {
  std::vector<StoredLine> none;
  Record(none);
  Start();
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("admin", "Secret1"));
  // The text holds the date, the hour and a two-digit camera; minute and second follow as raw
  // bytes, not digits.
  auto tc = [&](const char* dateHourCamera, int minute, int second) {
    return client.Exchange(std::string("TC") + dateHourCamera + char(minute) + char(second));
  };
  auto ids = [](const std::vector<std::string>& messages) {
    std::vector<std::pair<uint32_t, int>> out;
    for (const auto& m : messages) out.emplace_back(ParseStep(m).Id(), ParseStep(m).KeyFlag());
    return out;
  };
  using Frames = std::vector<std::pair<uint32_t, int>>;
  // Minute 75 counts as 0: the first frame of 10:00, frame 3 (a P frame).
  EXPECT_EQ(ids(tc("202403101000", 75, 0)), (Frames{{0, 2}, {3, 0}}));
  // Frames lie 200 ms apart with a key frame every fifth, so second 1 is frame 8 and its key frame
  // is 5. Ids of camera 1 start at 1000.
  EXPECT_EQ(ids(tc("202403101001", 0, 1)), (Frames{{1005, 2}, {1008, 0}})) << "camera 1, second 1";
  // Frame 0, at 09:59:59.400, is the first of that second and itself a key frame, hence one
  // message with flag 1.
  EXPECT_EQ(ids(tc("202403100900", 59, 59)), (Frames{{0, 1}})) << "a key frame alone";
  EXPECT_EQ(tc("202413101000", 0, 0), std::vector<std::string>{ErrorReply("01")});
  EXPECT_EQ(tc("202403101002", 0, 0), std::vector<std::string>{ErrorReply("01")}) << "kept for the recorder";
  EXPECT_EQ(tc("202403111000", 0, 0), std::vector<std::string>{ErrorReply("03")}) << "no such day";

  // "MM" walks on to the millisecond: 10:00:01.600 is frame 11, after key frame 10.
  auto mm = [&](int month, int second, int ms, int camera) {
    std::string r = "MM\x07\xE8";
    r += char(month);
    r += char(10);
    r += char(10);
    r += char(0);
    r += char(second);
    // Milliseconds go high byte first: 600 is sent as 02 58.
    r += char(ms >> 8);
    r += char(ms & 0xFF);
    r += char(camera);
    return client.Exchange(r);
  };
  EXPECT_EQ(ids(mm(3, 1, 600, 0)), (Frames{{10, 2}, {11, 0}}));
  EXPECT_EQ(ids(mm(3, 1, 400, 0)), (Frames{{10, 1}}));
  EXPECT_EQ(mm(13, 1, 400, 0), std::vector<std::string>{ErrorReply("01")});

  // "TS" gives the minute map and positions the next step there.
  const auto ts = client.Exchange(std::string("TS20240310") + char(10) + char(0) + "00");
  ASSERT_EQ(ts.size(), 1u);
  // 2 + 18 + 8 + 4 = 32 bytes come before the map; the digits 60 give its length, one byte per
  // minute.
  EXPECT_EQ(ts[0].substr(0, 32), "TS" + std::string(18, '\0') + "00000060" + std::string(4, '\0'));
  // The 30 frames end at 10:00:05.200, so minute 0 has pictures and minute 1 has none.
  EXPECT_EQ(ts[0][32], 1);
  EXPECT_EQ(ts[0][33], 0);
}

TEST_F(TextSearchTest, ALoginThatMayNotSeeACameraGetsNothingOfIt) {
  std::vector<StoredLine> lines = {{1, 3, "TOTAL 12 EUR"}, {0, 3, "TOTAL 12 EUR"}};
  Record(lines);
  Start();
  RecordedClient client(port());
  ASSERT_TRUE(client.LogIn("solo", "one"));
  ASSERT_TRUE(client.Send(Search(1, kTermSwitch, 0, "total/")));
  // Camera 1 does have a matching line, yet the list closes empty, just as it does for camera 200
  // below.
  EXPECT_EQ(Hits(client), std::vector<std::string>{TextListEnd(1)});
  ASSERT_TRUE(client.Send(Search(0, kTermSwitch, 0, "total/")));
  EXPECT_EQ(Hits(client).size(), 2u) << "its own camera";
  ASSERT_TRUE(client.Send(Search(200, kTermSwitch, 0, "total/")));
  EXPECT_EQ(Hits(client), std::vector<std::string>{TextListEnd(200)});
  EXPECT_EQ(client.Exchange(std::string("TC202403101001") + char(0) + char(0)),
            std::vector<std::string>{ErrorReply("01")});
  // Unlike TC, which answers with an error, TS for this camera gets no message at all.
  EXPECT_TRUE(client.Exchange(std::string("TS20240310") + char(10) + char(0) + "01").empty());
}

}  // namespace
