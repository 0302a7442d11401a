#include "remotegate/reply_builder.h"

#include <gtest/gtest.h>

#include "remotegate/protocol_tables.h"

using namespace rgate;

TEST(ReplyBuilder, CodeThenFields) {
  char buffer[kReplyBytes];
  ASSERT_EQ(BuildReply(buffer, RPL_ST, {}), 2);
  EXPECT_EQ(std::string(buffer, 2), "ST");
  int n = BuildReply(buffer, RPL_DE, {Padded(4, 4), Padded(12, 4), "cam-names..."});
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "DE00040012cam-names...");
}

TEST(ReplyBuilder, RefusesIndexesOutsideTheTableAndOverlongReplies) {
  char buffer[kReplyBytes];
  for (int index : {-1, 48, 50, 51}) EXPECT_EQ(BuildReply(buffer, index, {}), -1) << index;
  std::string big(kReplyBytes, 'x');
  EXPECT_EQ(BuildReply(buffer, RPL_DE, {big}), -1);
}

TEST(ReplyBuilder, PadNumber) {
  EXPECT_EQ(Padded(7, 4), "0007");
  EXPECT_EQ(Padded(56789, 4), "56789");
  EXPECT_EQ(Padded(0, 2), "00");
}

TEST(ProtocolTables, LookUpByCode) {
  EXPECT_EQ(FindRequestCode("DA"), REQ_DA);
  EXPECT_EQ(FindRequestCode("FA"), REQ_FA);
  EXPECT_EQ(FindRequestCode("NC"), REQ_NC);
  EXPECT_EQ(FindRequestCode("ZZ"), -1);
  EXPECT_EQ(FindSetupCode("NT"), 4);
  EXPECT_EQ(std::string(ReplyCodes()[RPL_FZ].code), "FZ");
  EXPECT_EQ(ReplyCodes()[RPL_MA].paramBytes, 0);
}
