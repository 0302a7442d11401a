// The log viewer's tables: the column texts, the pages, the search
// criteria, the rights of the hand-off, and the login's retries.
#include <gtest/gtest.h>

#include <cstring>

#include "common/gatekeep/gatekeep_login.h"
#include "journal/hand_off.h"
#include "journal/journal_login.h"
#include "journal/log_search.h"
#include "journal/opened_file.h"
#include "journal/paging.h"
#include "journal/record_columns.h"
#include "journal/skin_file.h"

namespace journal {
namespace {

using dvr::eventlog::MakeLogRecord;
using dvr::eventlog::tagLOGRECORD;

// Records built here with a chosen time, text, camera mask and type are passed straight to the
// viewer's table functions, with no window or log file. The tests follow a record's way through
// the viewer: its texts in the columns, its page, the search that finds it and the hand-off to a
// player. Login and the plan for an opened file are checked likewise, the login through callbacks
// in place of dialogs. Most cases are rows of tables, so a new rule is best added as another row.
tagLOGRECORD At(int year, int month, int day, int hour, int minute, int second,
                std::string_view text = "", uint32_t mask = 1, int32_t type = 105) {
  win::SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  t.wMilliseconds = 7;
  return MakeLogRecord(type, mask, 0, t, 2, text);
}

// Six distinct texts, so a result shows which entry was picked.
const SubKindTexts kTexts{"D1", "D2", "D3", "D4", "D5", "D6"};

TEST(RecordColumns, KindsGiveTheirTexts) {
  // Mask 0x80000001 has bits 0 and 31 set, the two ends of the range, and cameras are shown
  // counting from 1, hence "1, 32". In the first column the list has no trailing separator; in a
  // later one it keeps it.
  tagLOGRECORD r = At(2007, 6, 20, 15, 48, 5, "Loss,camera,two", 0x80000001u, 202);
  r.subKind = 3;
  std::memcpy(r.source, "10.0.0.7", 8);
  EXPECT_EQ(RecordColumns(r, {2, 2, 3, 4, 1, 5}, kTexts),
            (std::vector<std::string>{"1, 32", "1, 32, ", "D6", "2007-06-20 15:48:05:007", "10.0.0.7",
                                      "Loss,camera,two"}));
  // Kind 6 spreads the message over its column and the next ones; not in
  // the first column; an unknown kind stays empty.
  EXPECT_EQ(RecordColumns(r, {6, 4, 6, 0, 0, 9}, kTexts),
            (std::vector<std::string>{"", "2007-06-20 15:48:05:007", "Loss", "camera", "two", ""}));
  // For type 305 the text is a number, the sub-kind plus one: 3 gives "4".
  r.typeCode = 305;
  EXPECT_EQ(SubKindText(r, kTexts), "4");
  r.typeCode = 201;
  // For type 201 the sub-kinds 1 and 3 pick D1 and D3, while 0 and 4 lie just outside and give an
  // empty text.
  for (auto [sub, text] : std::vector<std::pair<int, std::string>>{{1, "D1"}, {3, "D3"}, {0, ""}, {4, ""}}) {
    r.subKind = sub;
    EXPECT_EQ(SubKindText(r, kTexts), text) << sub;
  }
  EXPECT_EQ(CameraListText(0, true), "");
}

TEST(RecordColumns, AMessageFillingItsFieldIsReadWithinIt) {
  tagLOGRECORD r = At(2007, 6, 20, 15, 48, 5);
  // The text gets no terminator, and the site field is filled with another letter, so reading past
  // the 300 characters would add something to the result.
  std::memset(r.text, 'x', sizeof r.text);
  std::memset(r.site, 'y', sizeof r.site);
  EXPECT_EQ(RecordColumns(r, {5}, kTexts)[0], std::string(300, 'x'));
}

TEST(Paging, ATypeOpensOnItsLastPage) {
  struct Case {
    int count, rows, pages, selected, first;
    PageEnables enables;
    bool combo;
  };
  // 25 records at 10 rows make 3 pages; the last has index 2 and starts at record 20. Exactly 10
  // records fill one page without an empty second one, and no records give 0 pages and a disabled
  // page box.
  for (const Case& c : std::vector<Case>{{25, 10, 3, 2, 20, {true, false}, true},
                                         {10, 10, 1, 0, 0, {false, false}, true},
                                         {0, 10, 0, 0, 0, {false, false}, false},
                                         {250, 120, 3, 2, 240, {true, false}, true}}) {
    const OpenedPage page = OpenLastPage(c.count, c.rows);
    EXPECT_EQ(page.pages, c.pages) << c.count;
    EXPECT_EQ(page.selected, c.selected) << c.count;
    EXPECT_EQ(page.firstIndex, c.first) << c.count;
    EXPECT_EQ(page.enables, c.enables) << c.count;
    EXPECT_EQ(page.comboEnabled, c.combo) << c.count;
  }
  // The first flag allows going back and the second going forward, so a single page has neither
  // and a middle page both.
  EXPECT_EQ(EnablesForPage(0, 1), (PageEnables{false, false}));
  EXPECT_EQ(EnablesForPage(0, 4), (PageEnables{false, true}));
  EXPECT_EQ(EnablesForPage(3, 4), (PageEnables{true, false}));
  EXPECT_EQ(EnablesForPage(1, 4), (PageEnables{true, true}));
}

TEST(Paging, AHitShowsItsPageAndRow) {
  // Record index 25 of 40 at 10 rows lies on page 25 / 10 = 2, which starts at 20, so its row is
  // 25 - 20 = 5.
  const HitPage page = PageOfHit(25, 40, 10);
  EXPECT_EQ(page.pages, 4);
  EXPECT_EQ(page.selected, 2);
  EXPECT_EQ(page.firstIndex, 20);
  EXPECT_EQ(page.row, 5);
  EXPECT_EQ(page.enables, (PageEnables{true, true}));
}

TEST(LogSearch, TimeRangeTable) {
  const tagLOGRECORD r = At(2007, 6, 20, 15, 48, 5);
  using O = std::optional<std::string>;
  const O none;
  struct Case {
    O startDate, startTime, endDate, endTime;
    bool match;
  };
  // A start date alone covers that day, and an end time without an end date is ignored. Both
  // limits include their own second. With two dates, a single time is no valid range: the record
  // of the 20th lies between the 19th and the 21st, yet fails when only one of the times is given.
  // A missing start date also matches nothing when an end date is set.
  for (const Case& c : std::vector<Case>{
           {"2007-06-20", none, none, none, true},
           {"2007-06-20", none, none, "00:00:00", true},
           {"2007-06-21", none, none, none, false},
           {"2007-06-20", "15:48:05", none, none, true},
           {"2007-06-20", "15:48:06", none, none, false},
           {"2007-06-19", none, "2007-06-20", none, true},
           {"2007-06-21", none, "2007-06-22", none, false},
           {"2007-06-20", "15:48:05", "2007-06-20", "15:48:05", true},
           {"2007-06-20", "15:48:06", "2007-06-20", "16:00:00", false},
           {"2007-06-19", "15:00:00", "2007-06-21", none, false},
           {"2007-06-19", none, "2007-06-21", "15:00:00", false},
           {none, "15:48:05", "2007-06-21", "15:00:00", false},
       })
    EXPECT_EQ(MatchTimeRange(r, {c.startDate, c.startTime, c.endDate, c.endTime}), c.match)
        << c.startDate.value_or("none") << " " << c.startTime.value_or("none") << " "
        << c.endDate.value_or("none") << " " << c.endTime.value_or("none");
}

TEST(LogSearch, KeywordIsCaseSensitiveAndJoinsAreAndOr) {
  const tagLOGRECORD r = At(2007, 6, 20, 15, 48, 5, "Alarm on sensor 2");
  EXPECT_TRUE(MatchKeyword(r, "Alarm"));
  EXPECT_FALSE(MatchKeyword(r, "alarm"));
  EXPECT_TRUE(MatchKeyword(r, ""));
  const TimeRange otherDay{"2007-06-21", {}, {}, {}};
  // The keyword fits and the day does not, so the same criteria fail while both are required and
  // pass once either is enough.
  LogSearchCriteria c{.typeCode = 105, .keyword = "Alarm", .time = otherDay, .both = true};
  EXPECT_FALSE(MatchLogCriteria(r, c));
  c.both = false;
  EXPECT_TRUE(MatchLogCriteria(r, c));
  c.keyword = "nothing";
  EXPECT_FALSE(MatchLogCriteria(r, c));
  // An empty keyword matches when asked alone, but criteria with neither a keyword nor a time must
  // not return the whole log.
  EXPECT_FALSE(MatchLogCriteria(r, LogSearchCriteria{.typeCode = 105, .keyword = {}, .time = {}}));
}

TEST(LogSearch, WalksOnlyTheChosenTypeAndStops) {
  std::vector<dvr::eventlog::tagLOGGROUP> groups(2);
  groups[0].typeCode = 101;
  groups[1].typeCode = 105;
  for (int i = 0; i < 40; ++i) {
    groups[0].records.push_back(At(2007, 6, 20, 15, 48, i % 60, "Off"));
    // Even positions hold "On", so 20 of the 40 records match; the 101 group holds only "Off" and
    // adds nothing.
    groups[1].records.push_back(At(2007, 6, 20, 15, 48, i % 60, i % 2 ? "Off" : "On"));
  }
  std::vector<int> hits;
  const LogSearchCriteria criteria{.typeCode = 105, .keyword = "On", .time = {}};
  EXPECT_TRUE(SearchLog(groups, criteria, {}, [&](int i, const tagLOGRECORD&) { hits.push_back(i); },
                        [](int, int) {}));
  ASSERT_EQ(hits.size(), 20u);
  // A hit reports the record's position within its group, not its number among the hits: hit 12 is
  // record 24.
  EXPECT_EQ(hits[12], 24);
  std::stop_source stop;
  hits.clear();
  EXPECT_FALSE(SearchLog(
      groups, criteria, stop.get_token(),
      [&](int i, const tagLOGRECORD&) {
        hits.push_back(i);
        // The stop is requested from within the hit callback, so the walk has to look at the token
        // between records; it then returns false and delivers no fourth hit.
        if (hits.size() == 3) stop.request_stop();
      },
      [](int, int) {}));
  EXPECT_EQ(hits.size(), 3u);
}

TEST(HandOff, JumpAndRights) {
  // The text is the date, the time and a two-digit camera index: 0x6 has bits 1 and 2 set, and the
  // lowest gives "01". Without a camera there is no text.
  EXPECT_EQ(RecordJumpText(At(2007, 6, 20, 15, 48, 54, "", 0x6)), "2007062015485401");
  EXPECT_EQ(RecordJumpText(At(2007, 6, 20, 15, 48, 54, "", 0)), std::nullopt);
  dvr::gatekeep::USERINFO user{};
  user.rights[dvr::config::POS_SEARCH] = 1;
  EXPECT_TRUE(MayShowCamera(user, 1));
  // Restriction 0 leaves the cameras open, 1 asks the user's own camera list, and another value
  // such as 7 refuses even a listed camera.
  user.cameraRestriction = 1;
  EXPECT_FALSE(MayShowCamera(user, 1));
  user.cameras[1] = 1;
  EXPECT_TRUE(MayShowCamera(user, 1));
  // Camera 40 is refused under the list rule.
  EXPECT_FALSE(MayShowCamera(user, 40));
  user.cameraRestriction = 7;
  EXPECT_FALSE(MayShowCamera(user, 1));
  user.cameraRestriction = 0;
  // The search right comes first: without it an unrestricted user is refused too.
  user.rights[dvr::config::POS_SEARCH] = 0;
  EXPECT_FALSE(MayShowCamera(user, 1));
  // Without the right, nothing is looked up or started.
  EXPECT_EQ(HandOffRecord(At(2007, 6, 20, 15, 48, 54, "", 2), user, kTargetEventPlayer, "/nonexistent"),
            HandOffResult::Nothing);
  // The right is given back so that the unknown target 3 is the only reason left for doing
  // nothing.
  user.rights[dvr::config::POS_SEARCH] = 1;
  EXPECT_EQ(HandOffRecord(At(2007, 6, 20, 15, 48, 54, "", 2), user, 3, "/nonexistent"),
            HandOffResult::Nothing);
}

TEST(Login, RetryEndsAfterTheThirdMessage) {
  struct Case {
    std::vector<int> answers;
    bool accepted;
    std::vector<int> messages;
  };
  // Answer 2 shows message 578 and asks again, 1 accepts, 0 ends without a message, and -1 shows
  // 577 and ends. In the first row the third 2 uses up the last try, so the 1 behind it is not
  // reached.
  for (const Case& c : std::vector<Case>{
           {{2, 2, 2, 1}, false, {578, 578, 578}},
           {{2, 2, 1}, true, {578, 578}},
           {{1}, true, {}},
           {{0}, false, {}},
           {{-1}, false, {577}},
       }) {
    size_t asked = 0;
    std::vector<int> messages;
    dvr::gatekeep::USERINFO user{};
    const LoginSeams seams{.dialog =
                               [&](dvr::gatekeep::USERINFO* info) {
                                 // at() throws when the login asks more often than the row has
                                 // answers, so one prompt too many fails the test.
                                 const int answer = c.answers.at(asked++);
                                 // Copies the three letters with their terminator, as the name is
                                 // compared as a C string below.
                                 if (answer == 1) std::memcpy(info->name, "ann", 4);
                                 return answer;
                               },
                           .message = [&](int n) { messages.push_back(n); }};
    EXPECT_EQ(RunLogin(seams, user), c.accepted);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(asked, std::min<size_t>(c.answers.size(), 3));
    if (c.accepted) {
      EXPECT_STREQ(user.name, "ann");
    }
  }
}

// In log mode a header number that names one of the two groups decides; 0 and 9 fall back to the
// shown group 2. In event mode the header's 1 is passed over in favour of group 2. The extension
// is compared with its letter case: "copy.BAK" gets the same plan as "copy.dat".
TEST(OpenedFile, HeaderModeAndExtensionChooseTheGroup) {
  struct Case {
    int mode, header;
    const char* name;
    OpenedFilePlan plan;
  };
  // Two groups; group 2 is shown, a type of group 2 is selected.
  for (const Case& c : std::vector<Case>{
           {kLogMode, 1, "RecorderLog20070620 154800.bak", {false, 1, true, 1, true}},
           {kLogMode, 1, "copy.BAK", {false, 1, false, 1, false}},
           {kLogMode, 1, "copy.dat", {false, 1, false, 1, false}},
           {kLogMode, 0, "copy.bak", {false, 2, true, 2, true}},
           {kLogMode, 0, "copy.dat", {false, 2, false, 2, false}},
           {kLogMode, 9, "copy.dat", {false, 2, false, 2, false}},  // no such group
           {kEventMode, 1, "copy.bak", {true, 2, true, 2, true}},
           {kEventMode, 1, "copy.dat", {true, 2, false, 0, false}},
       })
    EXPECT_EQ(PlanOpenedFile(c.mode, c.header, c.name, 2, 2, 2), c.plan) << c.mode << " " << c.name;
}

}  // namespace
}  // namespace journal
