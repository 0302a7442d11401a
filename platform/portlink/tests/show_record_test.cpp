// Turning a sent text into the recorder's records, and the message framing.

#include "platform/portlink/show_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/portlink/link_wire.h"

namespace portlink {
namespace {

TEST(ShowRecordTest, FieldsAndCamerasOfTheMask) {
  ShowRecord show{3, 27, 0b10100101, 4, "ITEM 1 2.50\nTOTAL 2.50\n"};
  auto records = ToTextLinkRecords(show);
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  EXPECT_EQ(record.device, 27u);
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(int32_t{record.tableIndex}, 3);  // a copy: the field is unaligned
  EXPECT_EQ(record.lines, 2);
  EXPECT_EQ(record.dataLength, 0u);
  EXPECT_EQ(record.eventCode, 0);
  EXPECT_STREQ(record.text, "ITEM 1 2.50\nTOTAL 2.50\n");
  // Only the first 4 cameras exist on the sender's side: bits 5 and 7 are not theirs.
  uint16_t expected[32] = {1, 0, 1, 0};
  EXPECT_EQ(std::memcmp(record.cameraFlags, expected, sizeof expected), 0);

  show.cameraCount = 0;  // no count: the mask stands for all 32 cameras
  show.cameraMask = 0x80000001;
  auto all = ToTextLinkRecords(show)[0];
  EXPECT_EQ(all.cameraFlags[0], 1);
  EXPECT_EQ(all.cameraFlags[31], 1);
}

TEST(ShowRecordTest, LongTextIsSplitIntoWholeRecords) {
  std::string line(300, 'a');
  std::string text = line + "\n" + line + "\n" + std::string(700, 'b');
  auto records = ToTextLinkRecords({0, 1, 1, 1, text});
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(std::string(records[0].text), line);  // split after the line feed
  EXPECT_EQ(std::string(records[1].text), line);
  EXPECT_EQ(std::string(records[2].text), std::string(511, 'b'));  // no line feed: cut
  EXPECT_EQ(std::string(records[3].text), std::string(189, 'b'));

  EXPECT_EQ(ToTextLinkRecords({0, 1, 1, 1, std::string("ab\0cd", 5)})[0].lines, 1);
  EXPECT_STREQ(ToTextLinkRecords({0, 1, 1, 1, std::string("ab\0cd", 5)})[0].text, "ab");
  auto empty = ToTextLinkRecords({0, 1, 1, 1, ""});
  ASSERT_EQ(empty.size(), 1u);  // an empty text still arrives (it clears the overlay)
  EXPECT_EQ(empty[0].lines, 0);
}

TEST(FrameDecoderTest, WholeMessagesOnlyAndBadBytesRefused) {
  ShowRecord show{2, 5, 0xF, 16, "hello"};
  std::string bytes = EncodeHello("key") + EncodeShow(show);
  FrameDecoder decoder;
  std::string key;
  ShowRecord got;
  decoder.Append(bytes.data(), 20);  // hello whole, show partial
  EXPECT_EQ(decoder.Next(&key, &got), FrameDecoder::Result::kHello);
  EXPECT_EQ(key, "key");
  EXPECT_EQ(decoder.Next(&key, &got), FrameDecoder::Result::kNeedMore);
  decoder.Append(bytes.data() + 20, bytes.size() - 20);
  ASSERT_EQ(decoder.Next(&key, &got), FrameDecoder::Result::kShow);
  EXPECT_EQ(got.tableIndex, 2);
  EXPECT_EQ(got.deviceType, 5);
  EXPECT_EQ(got.cameraMask, 0xFu);
  EXPECT_EQ(got.cameraCount, 16);
  EXPECT_EQ(got.text, "hello");

  auto refused = [](std::string message) {
    FrameDecoder d;
    d.Append(message.data(), message.size());
    std::string k;
    ShowRecord s;
    return d.Next(&k, &s) == FrameDecoder::Result::kBad;
  };
  std::string badMagic = EncodeShow(show);
  badMagic[0] = 'X';
  EXPECT_TRUE(refused(badMagic));
  std::string tooLong = EncodeShow(show);
  uint32_t huge = kMaxBody + 1;
  std::memcpy(&tooLong[8], &huge, 4);
  EXPECT_TRUE(refused(tooLong));
  std::string lyingLength = EncodeShow(show);
  uint32_t textLength = 4000;  // more than the body holds
  std::memcpy(&lyingLength[12 + 16], &textLength, 4);
  EXPECT_TRUE(refused(lyingLength));
}

}  // namespace
}  // namespace portlink
