// The code tables against the protocol's codes, written out here row by row
// in the protocol's own order: the index the server gives each code, its
// parameter bytes, class, data flag, length offset and width, and whether the
// length is binary. Any row moved, dropped or changed in the lists fails here.

#include <gtest/gtest.h>

#include <string>

#include "remotegate/protocol_tables.h"

using namespace rgate;

namespace {

// One row of a code table, written by hand. The enum constant and the plain number are kept apart
// so that a shifted enum shows even when the table itself is in the right order.
struct ExpectedRow {
  int named;  // the index enum's constant for the code
  int index;  // the protocol's number of the code
  const char* code;
  // The parameter bytes follow the two code letters and include the length field: request BK has
  // 12, with a length of 10 digits at offset 2. The data flag and the length fields are separate
  // facts: reply EF has a length place but no data flag, and reply EI has the flag but a width of
  // 0.
  int paramBytes, codeClass, hasData, lengthOffset, lengthWidth, binaryLength;
};

// The position of a row is the index passed to OnRequest, so a row inserted in the middle would
// renumber every later request. The order is not alphabetical and cannot be rebuilt by sorting.
constexpr ExpectedRow kExpectedRequests[] = {
    {REQ_DA, 0, "DA", 0, 0, 0, 0, 0, 0},
    {REQ_DB, 1, "DB", 4, 0, 0, 0, 0, 0},
    {REQ_DC, 2, "DC", 2, 0, 0, 0, 0, 0},
    {REQ_EA, 3, "EA", 12, 0, 0, 0, 0, 0},
    {REQ_EB, 4, "EB", 12, 0, 0, 0, 0, 0},
    {REQ_EC, 5, "EC", 14, 0, 0, 0, 0, 0},
    {REQ_ED, 6, "ED", 14, 0, 0, 0, 0, 0},
    {REQ_FA, 7, "FA", 40, 0, 0, 0, 0, 0},
    {REQ_CA, 8, "CA", 2, 0, 0, 0, 0, 0},
    {REQ_CB, 9, "CB", 14, 0, 0, 0, 0, 0},
    {REQ_DE, 10, "DE", 2, 0, 0, 0, 0, 0},
    {REQ_GA, 11, "GA", 3, 0, 0, 0, 0, 0},
    {REQ_PT, 12, "PT", 6, 0, 0, 0, 0, 0},
    {REQ_DD, 13, "DD", 0, 0, 0, 0, 0, 0},
    {REQ_DF, 14, "DF", 4, 0, 0, 0, 0, 0},
    {REQ_CC, 15, "CC", 0, 0, 0, 0, 0, 0},
    {REQ_AA, 16, "AA", 4, 1, 1, 0, 4, 1},
    {REQ_FF, 17, "FF", 0, 0, 0, 0, 0, 0},
    {REQ_EE, 18, "EE", 4, 1, 1, 0, 4, 1},
    {REQ_QA, 19, "QA", 13, 0, 1, 11, 4, 0},
    {REQ_DH, 20, "DH", 4, 0, 0, 0, 0, 0},
    {REQ_NW, 21, "NW", 5, 0, 0, 0, 0, 0},
    {REQ_NT, 22, "NT", 5, 0, 0, 0, 0, 0},
    {REQ_EF, 23, "EF", 6, 0, 0, 0, 0, 0},
    {REQ_DG, 24, "DG", 4, 0, 0, 0, 0, 0},
    {REQ_EG, 25, "EG", 14, 0, 0, 0, 0, 0},
    {REQ_EH, 26, "EH", 19, 0, 0, 0, 0, 0},
    {REQ_EI, 27, "EI", 8, 0, 0, 0, 0, 0},
    {REQ_ET, 28, "ET", 21, 0, 1, 17, 4, 0},
    {REQ_EL, 29, "EL", 4, 0, 0, 0, 0, 0},
    {REQ_ES, 30, "ES", 61, 0, 0, 0, 0, 0},
    {REQ_TS, 31, "TS", 12, 0, 0, 0, 0, 0},
    {REQ_TC, 32, "TC", 14, 0, 0, 0, 0, 0},
    {REQ_BT, 33, "BT", 2, 0, 0, 0, 0, 0},
    {REQ_TI, 34, "TI", 2, 0, 0, 0, 0, 0},
    {REQ_GC, 35, "GC", 30, 0, 0, 0, 0, 0},
    {REQ_AO, 36, "AO", 2, 0, 0, 0, 0, 0},
    {REQ_AS, 37, "AS", 0, 0, 0, 0, 0, 0},
    {REQ_SR, 38, "SR", 48, 0, 0, 0, 0, 0},
    {REQ_IF, 39, "IF", 2, 0, 0, 0, 0, 0},
    {REQ_BH, 40, "BH", 2, 0, 0, 0, 0, 0},
    {REQ_BK, 41, "BK", 12, 1, 1, 2, 10, 0},
    {REQ_BL, 42, "BL", 12, 1, 1, 2, 10, 0},
    {REQ_EN, 43, "EN", 14, 0, 0, 0, 0, 0},
    {REQ_EM, 44, "EM", 3, 0, 0, 0, 0, 0},
    {REQ_MS, 45, "MS", 45, 0, 0, 0, 0, 0},
    {REQ_MM, 46, "MM", 10, 0, 0, 0, 0, 0},
    {REQ_FV, 47, "FV", 2, 0, 0, 0, 0, 0},
    {REQ_IR, 48, "IR", 24, 1, 0, 0, 0, 0},
    {REQ_MA, 49, "MA", 2, 0, 0, 0, 0, 0},
    {REQ_NC, 50, "NC", 32, 0, 0, 0, 0, 0},
};

// Replies are numbered apart from requests, and the same letters can have another layout: EC is
// request 5 with 14 parameter bytes but reply 4 with 30. The binary flag changes how a length is
// read: EH holds four raw bytes at offset 13, ET four decimal digits at offset 12.
constexpr ExpectedRow kExpectedReplies[] = {
    {RPL_DA, 0, "DA", 30, 1, 1, 18, 8, 0},
    {RPL_DB, 1, "DB", 30, 1, 1, 18, 8, 0},
    {RPL_EA, 2, "EA", 30, 1, 1, 18, 8, 0},
    {RPL_EB, 3, "EB", 30, 1, 1, 18, 8, 0},
    {RPL_EC, 4, "EC", 30, 1, 0, 0, 0, 0},
    {RPL_ED, 5, "ED", 30, 1, 1, 18, 8, 0},
    {RPL_FA, 6, "FA", 62, 1, 0, 0, 0, 0},
    {RPL_CA, 7, "CA", 14, 1, 0, 0, 0, 0},
    {RPL_DE, 8, "DE", 8, 1, 1, 4, 4, 0},
    {RPL_EX, 9, "EX", 30, 2, 0, 0, 0, 0},
    {RPL_XX, 10, "XX", 8, 2, 0, 0, 0, 0},
    {RPL_DD, 11, "DD", 4, 2, 0, 0, 0, 0},
    {RPL_AA, 12, "AA", 10, 1, 1, 0, 10, 0},
    {RPL_EE, 13, "EE", 10, 1, 1, 0, 10, 0},
    {RPL_RA, 14, "RA", 23, 0, 1, 21, 4, 0},
    {RPL_QA, 15, "QA", 5, 0, 0, 0, 0, 0},
    {RPL_NR, 16, "NR", 0, 0, 0, 0, 0, 0},
    {RPL_ST, 17, "ST", 0, 0, 0, 0, 0, 0},
    {RPL_DZ, 18, "DZ", 0, 0, 0, 0, 0, 0},
    {RPL_FZ, 19, "FZ", 0, 0, 0, 0, 0, 0},
    {RPL_EZ, 20, "EZ", 0, 0, 0, 0, 0, 0},
    {RPL_DI, 21, "DI", 8, 2, 0, 0, 0, 0},
    {RPL_EF, 22, "EF", 30, 1, 0, 18, 8, 0},
    {RPL_DG, 23, "DG", 38, 1, 1, 18, 8, 0},
    {RPL_EG, 24, "EG", 38, 1, 1, 18, 8, 0},
    {RPL_EH, 25, "EH", 25, 1, 1, 13, 4, 1},
    {RPL_EI, 26, "EI", 8, 1, 1, 0, 0, 0},
    {RPL_ET, 27, "ET", 56, 1, 1, 12, 4, 0},
    {RPL_EL, 28, "EL", 5, 1, 1, 1, 4, 0},
    {RPL_ES, 29, "ES", 30, 1, 0, 0, 0, 0},
    {RPL_TS, 30, "TS", 30, 1, 1, 18, 8, 0},
    {RPL_TC, 31, "TC", 30, 1, 0, 0, 0, 0},
    {RPL_BT, 32, "BT", 0, 0, 0, 0, 0, 0},
    {RPL_TI, 33, "TI", 14, 1, 0, 0, 0, 0},
    {RPL_GC, 34, "GC", 0, 0, 0, 0, 0, 0},
    {RPL_AO, 35, "AO", 0, 0, 0, 0, 0, 0},
    {RPL_AS, 36, "AS", 16, 1, 0, 0, 0, 0},
    {RPL_SR, 37, "SR", 50, 1, 1, 34, 4, 1},
    {RPL_IF, 38, "IF", 8, 1, 1, 2, 4, 0},
    {RPL_BH, 39, "BH", 30, 1, 1, 18, 8, 0},
    {RPL_BK, 40, "BK", 30, 1, 1, 18, 8, 0},
    {RPL_BL, 41, "BL", 30, 1, 1, 18, 8, 0},
    {RPL_EN, 42, "EN", 14, 0, 0, 0, 0, 0},
    {RPL_EM, 43, "EM", 44, 1, 1, 40, 4, 0},
    {RPL_MS, 44, "MS", 10, 1, 0, 0, 0, 0},
    {RPL_FV, 45, "FV", 6, 1, 0, 0, 0, 0},
    {RPL_IR, 46, "IR", 30, 1, 1, 0, 0, 1},
    {RPL_MA, 47, "MA", 0, 0, 0, 0, 0, 0},
};

// The remote-setup port's codes have no index enum.
constexpr ExpectedRow kExpectedSetup[] = {
    {0, 0, "CC", 0, 0, 0, 0, 0, 0},
    {1, 1, "AA", 4, 1, 1, 0, 4, 1},
    {2, 2, "DD", 0, 0, 0, 0, 0, 0},
    {3, 3, "EE", 4, 1, 1, 0, 4, 1},
    {4, 4, "NT", 5, 0, 0, 0, 0, 0},
};

// Looks up each expected row by its number and compares it field by field. The fields use EXPECT,
// so one run reports every difference in a row.
void ExpectTable(std::span<const tagCODE_ROW> table, std::span<const ExpectedRow> expected) {
  // Ends the function on a different row count, because the loop below indexes the table with the
  // expected numbers and could run past a shorter one. It also catches a row added to the table
  // only.
  ASSERT_EQ(table.size(), expected.size());
  for (const ExpectedRow& want : expected) {
    // Adds the code to every failure message in this pass; the bare numbers would not tell which
    // row is wrong.
    SCOPED_TRACE(want.code);
    EXPECT_EQ(want.named, want.index);
    const tagCODE_ROW& row = table[static_cast<size_t>(want.index)];
    // Made a string so that the letters are compared, not two addresses.
    EXPECT_EQ(std::string(row.code), want.code);
    EXPECT_EQ(row.paramBytes, want.paramBytes);
    EXPECT_EQ(row.codeClass, want.codeClass);
    EXPECT_EQ(row.hasData, want.hasData);
    EXPECT_EQ(row.lengthOffset, want.lengthOffset);
    EXPECT_EQ(row.lengthWidth, want.lengthWidth);
    EXPECT_EQ(row.binaryLength, want.binaryLength);
    EXPECT_EQ(FindCode(table, want.code), want.index);  // no earlier row takes the code
  }
}

}  // namespace

TEST(ProtocolTables, RequestRowsAreTheProtocolsCodes) {
  ExpectTable(RequestCodes(), kExpectedRequests);
  for (const ExpectedRow& want : kExpectedRequests) {
    const std::string code = want.code;
    // FA, NT and FV are the only requests served without a login; for the other codes the answer
    // must be false. A new request is therefore expected to need a login unless it is named here.
    EXPECT_EQ(IsServedBeforeLogin(want.index), code == "FA" || code == "NT" || code == "FV")
        << code;
  }
  // The numbers just outside both ends of the table must give false as well.
  EXPECT_FALSE(IsServedBeforeLogin(-1));
  EXPECT_FALSE(IsServedBeforeLogin(kRequestCodeCount));
}

TEST(ProtocolTables, ReplyRowsAreTheProtocolsCodes) { ExpectTable(ReplyCodes(), kExpectedReplies); }

// The setup port has its own numbering: AA is 1 here and 16 among the requests, so an index is
// valid only with the table it came from.
TEST(ProtocolTables, SetupRowsAreTheProtocolsCodes) { ExpectTable(SetupCodes(), kExpectedSetup); }
