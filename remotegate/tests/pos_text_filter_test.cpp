// The device-event matcher on lines whose layout a device-type file gives,
// and the event-type list.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/tests/temp_root.h"
#include "remotegate/pos_line_tests.h"
#include "remotegate/pos_text_filter.h"
#include "remotegate/text_search_request.h"

using namespace rgate;

namespace {

// Condition switches.
constexpr int kTerm = 1, kKinds = 2, kTransaction = 4, kAmount = 8, kEmployee = 16;

// A device type: kind 5 "Void sale" (begins with a number, contains VOID,
// not X), kind 7 with the four-character code "1000"; an "Amount" field
// with the label TOTAL read as a number; "Employee" fields by label.
PosDeviceType FixtureType(const std::filesystem::path& folder, const std::string& employeeKinds) {
  const std::string a = "\x07";  // SPLIT1
  const std::string b = "\x08";  // SPLIT2
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader below opens it.
  std::ofstream(folder / "devtype5.ini")
      << "[TRANS_EVENT]\nLEN=2\n"
      << "DATA1=0" << a << "100" << a << "VOID" << a << "1,X" << a << "Void sale" << a << "5\n"
      << "DATA2=0" << a << "1000" << a << a << a << "Four" << a << "7\n"
      << "[POS_SEARCH]\nLEN=3\n"
      << "DATA1=0" << a << "Amount" << a << a << a << "1" << b << "TOTAL" << b << "12\n"
      << "DATA2=0" << a << "Employee" << a << a << a << "1" << b << "EMP:" << b << employeeKinds << "\n"
      << "DATA3=0" << a << "Transaction" << a << "111" << a << "1" << b << "0" << b << "4\n";
  return LoadPosDeviceType(folder / "devtype5.ini");
}

// One line tried against one set of conditions. The conditions are five fields in the order of the
// switches (term, kinds, transaction, amount, employee), each ended by its own slash, so "////42/"
// leaves four fields empty and gives only the employee.
struct Case {
  // A field counts only while its bit is on: the last two rows carry an x in the kinds field with
  // kKinds off, and the first of them still matches.
  int switches;
  const char* conditions;
  // With the bounds 10 and 20, mode 1 takes 9.99, mode 3 refuses it, and mode 2 takes 20 but
  // refuses 20.01.
  int amountMode;
  const char* line;
  bool match;
};

TEST(PosTextFilterTest, LinesMeetTheSwitchedOnConditions) {
  TempRoot root("dvr-posfilter");
  const PosDeviceType type = FixtureType(root.path(), "12");
  ASSERT_EQ(type.kinds.size(), 2u);
  EXPECT_EQ(type.kinds[0].number, 5);
  EXPECT_EQ(type.kinds[0].excluded, "X") << "the character after the 1 is skipped";
  EXPECT_FALSE(type.kinds[1].position.Any()) << "a four-character code sets no test";

  // A kinds field is a row of flags indexed from 0 by kind number: "000001" sets flag 5, and kind
  // 7 needs the eight characters "00000001". A label is also found inside a longer word, so
  // SUBTOTAL 15 passes for TOTAL. In "TOTAL 123456 ITEM 12" the 12 lies in the range, but the
  // label gives 123456 and the line fails.
  const Case cases[] = {
      // The term, without regard to case, also beginning inside a partial match.
      {kTerm, "ab/", 0, "aab", true},
      {kTerm, "a/", 0, "abc", true},
      {kTerm, "abd/", 0, "aab", false},
      {kTerm, "ab", 0, "xyz", true},  // a field without its "/" does not count
      // Kind 5 selected (character 5 of field 1).
      {kKinds, "/000001/", 0, "  12 VOID", true},
      {kKinds, "/000001/", 0, "12 VOID X", false},
      {kKinds, "/000001/", 0, "A12 VOID", false},
      {kKinds, "/000000/", 0, "  12 VOID", false},
      {kKinds, "/00000001/", 0, "anything", false},  // kind 7 tests nothing
      // Amount mode 2 between 10 and 20 (the label's value, mode 2, must
      // end before the line does).
      {kAmount, "///10,20/", 2, "TOTAL 15.5 EUR", true},
      {kAmount, "///10,20/", 2, "TOTAL 20 EUR", true},
      {kAmount, "///10,20/", 2, "TOTAL 20.01 EUR", false},
      {kAmount, "///10,20/", 2, "TOTAL 15", false},
      {kAmount, "///10,20/", 1, "TOTAL 9.99 EUR", true},
      {kAmount, "///10,20/", 3, "TOTAL 9.99 EUR", false},
      {kAmount, "///10,20/", 2, "SUBTOTAL 15 EUR", true},
      {kAmount, "///10,20/", 2, "no label 15 EUR", false},
      // Two numbers of different lengths: the one the label gave.
      {kAmount, "///10,20/", 2, "TOTAL 12 ITEM 123456", true},
      {kAmount, "///10,20/", 2, "ITEM 123456 TOTAL 12 EUR", true},
      {kAmount, "///10,20/", 2, "TOTAL 123456 ITEM 12", false},
      // The transaction field: ends with a non-number, columns 0..4.
      {kTransaction, "//SALE/", 0, "SALE 12.50 TOTAL", true},
      {kTransaction, "//SALE/", 0, "SALE 12.50", false},
      {kTransaction, "//VOID/", 0, "SALE 12.50 TOTAL", false},
      // Employee by label, value kind 1, extract mode 2.
      {kEmployee, "////42/", 0, "EMP: 0042 X", true},
      {kEmployee, "////43/", 0, "EMP: 0042 X", false},
      {kEmployee, "////42/", 0, "EMP: 0042", false},  // the line ends before the stop
      // Every condition at once.
      {kTerm | kAmount | kEmployee, "total/x//10,20/42/", 2, "TOTAL 15 EMP: 42 z", true},
      {kTerm | kAmount | kEmployee, "total/x//10,20/42/", 2, "TOTAL 25 EMP: 42 z", false},
  };
  for (const Case& c : cases) {
    CPosTextFilter filter;
    filter.SetDeviceType(type);
    filter.ResetConditions();
    filter.SetSwitches(c.switches);
    filter.SetAmountMode(c.amountMode);
    filter.ParseConditions(c.conditions);
    EXPECT_EQ(filter.MatchLine(c.line), c.match) << c.conditions << " on \"" << c.line << "\"";
  }
}

// The two digits of "20" are value kind 2 and extract mode 0. The value compared is the label EMP:
// less its colon, so EMP matches, while 42 does not although the line contains it.
TEST(PosTextFilterTest, ValueKindTwoGivesTheLabelWithoutItsLastCharacter) {
  TempRoot root("dvr-posfilter");
  CPosTextFilter filter;
  filter.SetDeviceType(FixtureType(root.path(), "20"));
  filter.SetSwitches(kEmployee);
  filter.ParseConditions("////EMP/");
  EXPECT_TRUE(filter.MatchLine("EMP: 0042 X"));
  filter.ParseConditions("////42/");
  EXPECT_FALSE(filter.MatchLine("EMP: 0042 X"));
}

// Overlong fields are cut to their limit, not refused, and parsing them needs no device type: 255
// flags leave kMaxKindFlags, and a term of 300 letters leaves 254.
TEST(PosTextFilterTest, KindSelectionIsBounded) {
  CPosTextFilter filter;
  filter.SetSwitches(kKinds);
  filter.ParseConditions("/" + std::string(255, '1') + "/");
  EXPECT_EQ(filter.kindCount(), CPosTextFilter::kMaxKindFlags);
  filter.SetSwitches(kTerm);
  filter.ParseConditions(std::string(300, 'a') + "/");
  EXPECT_EQ(filter.term().size(), 254u);
}

TEST(PosLineTestsTest, PositionsExtractsAndNumbers) {
  EXPECT_TRUE(BeginsWithNumber("  12.50 TOTAL"));
  EXPECT_TRUE(EndsWithNonNumber("  12.50 TOTAL"));
  EXPECT_FALSE(EndsWithNumber("  12.50 TOTAL"));
  EXPECT_FALSE(BeginsWithNonNumber("  12.50 TOTAL"));
  EXPECT_TRUE(BeginsWithNumber(".,5"));
  // The literal is in two parts because a hex escape takes in every hex digit that follows, so an
  // unbroken \x7f5 would be one escape.
  EXPECT_FALSE(BeginsWithNumber("\x7f" "5")) << "DEL is not skipped before a number";
  EXPECT_TRUE(BeginsWithNumber("\xc3\xa9 5")) << "bytes from 128 are blanks";
  EXPECT_TRUE(BeginsWithNumber(""));
  EXPECT_TRUE(EndsWithNumber("5")) << "the first character is never examined";
  EXPECT_TRUE(EndsWithNonNumber("A5 X.\x7f "));

  std::string value;
  // The start is a 0-based position and the extract mode sets where the value ends. From position
  // 3, mode 2 passes the blank after the colon and stops at the next one; mode 1 keeps the leading
  // blanks and stops after bc; mode 0 stops at the first blank.
  EXPECT_TRUE(ExtractValue("EMP: 0042 X", 3, 2, 0, value));
  EXPECT_EQ(value, ": 0042");
  EXPECT_TRUE(ExtractValue("A  bc d", 1, 1, 0, value));
  EXPECT_EQ(value, "  bc");
  EXPECT_TRUE(ExtractValue("a b", 0, 0, 0, value));
  EXPECT_EQ(value, "a");
  // False tells that the stop character was not found; the value is still filled, with everything
  // up to the end of the line.
  EXPECT_FALSE(ExtractValue("x=12", 1, 3, ';', value));
  EXPECT_EQ(value, "=12");

  EXPECT_EQ(NumbersIn("A 123456 B 12"), (std::vector<double>{123456, 12}))
      << "each number ends: the shorter one is not read with the longer one's tail";
  EXPECT_EQ(NumbersIn("1\t2.5 x\t3"), (std::vector<double>{12.5, 3})) << "a tab inside a number is skipped";
  EXPECT_EQ(NumbersIn(".5 1..2"), (std::vector<double>{5, 1.}));
  EXPECT_TRUE(NumbersIn("none.").empty());
}

TEST(PosTextFilterTest, EventTypeNamesSkipEmptyOnesAndStayInTheirBuffer) {
  TempRoot root("dvr-posfilter");
  std::ofstream(root.path() / "devevent.ini") << "[EVENT]\nMAX=3\nTYPE1=Sale\nTYPE2=\nTYPE3=Refund\n";
  const EventTypeList names = ReadEventTypeNames(root.path(), 4096);
  EXPECT_EQ(names.list, "Sale,Refund,");
  EXPECT_EQ(names.count, 3);
  // "Sale," takes 5 of the 8 characters and "Refund," needs 7 more, so the whole name is left out,
  // not cut.
  EXPECT_EQ(ReadEventTypeNames(root.path(), 8).list, "Sale,");

  std::ofstream big(root.path() / "devevent.ini");
  big << "[EVENT]\nMAX=900\n";
  for (int i = 1; i <= 255; ++i) big << "TYPE" << i << "=" << std::string(300, 'n') << "\n";
  big.close();
  const EventTypeList many = ReadEventTypeNames(root.path(), 4096);
  EXPECT_EQ(many.count, 255);
  EXPECT_LE(many.list.size(), 4096u);
  // 16 x 256 is exactly 4096: the given size is used to the last character, with none held back
  // for a terminator.
  EXPECT_EQ(many.list.size(), 16u * 256u) << "255-character names, each with its comma";
}

TEST(TextSearchRequestTest, ItemConditionsAndTheHitMessage) {
  const auto conditions = ParseItemConditions("1 abc/2 3,10,20/");
  ASSERT_EQ(conditions.size(), 2u);
  // An entry that starts with 1 carries text and gets index -1; one that starts with 2 carries an
  // index and two values. Further down, a fifth entry is dropped, and so is one without its
  // closing slash.
  EXPECT_EQ(conditions[0].index, -1);
  EXPECT_STREQ(conditions[0].text, "abc");
  EXPECT_EQ(conditions[1].index, 3);
  EXPECT_STREQ(conditions[1].value1, "10");
  EXPECT_STREQ(conditions[1].value2, "20");
  EXPECT_EQ(ParseItemConditions("1 a/1 b/1 c/1 d/1 e/").size(), 4u);
  EXPECT_TRUE(ParseItemConditions("1 abc").empty());

  // Each time is seven bytes: the year with its high byte first (0x07E8 is 2024), then month, day,
  // hour, minute and second. The casts are there because a braced list allows no narrowing and
  // 0xE8 does not fit a signed char.
  const char params[17] = {0x07, char(0xE8), 3, 10, 9, 59, 0, 0x07, char(0xE8), 3, 10, 10, 0, 59,
                           2, 0x0B, 0x0A};
  const TextSearchRequest r = ParseTextSearch(params, "x/", 2);
  EXPECT_EQ(r.from.Text(), "20240310095900");
  EXPECT_EQ(r.to.Text(), "20240310100059");
  EXPECT_EQ(r.camera, 2);
  EXPECT_EQ(r.flags, 0x0B);
  EXPECT_EQ(r.firstSelector, 2);
  EXPECT_EQ(r.amountMode, 2);
  EXPECT_EQ(r.text, "x/");

  TextHit hit;
  hit.time.wYear = 2024;
  hit.time.wMonth = 3;
  hit.time.wMilliseconds = 300;
  hit.number = 258;
  hit.camera = 1;
  hit.savePos = 4096;
  hit.line = "TOTAL 1";
  const std::string m = TextHitMessage(hit);
  ASSERT_EQ(m.size(), 58u + 7u);
  EXPECT_EQ(m.substr(0, 4), std::string("ET\x07\xE8", 4));
  EXPECT_EQ(m.substr(9, 4), std::string("\x01\x2C\x01\x02", 4));
  // Four digits of text length, 0007, then ten digits of the save position.
  EXPECT_EQ(m.substr(14, 14), "00070000004096");
  const std::string end = TextListEnd(1);
  ASSERT_EQ(end.size(), 58u);
  // A list end has the size of a hit without text: its length digits are 0000, so nothing follows
  // the 58 bytes.
  EXPECT_EQ(end.substr(13, 5), std::string("\x01" "0000", 5));
  EXPECT_EQ(end.substr(18), std::string(40, '\0'));
}

}  // namespace
