// DK1835 records as plain and XML lines, several records in one block, and
// the controller's answer to the poll.

#include "collector/dk1835_decoder.h"

#include <gtest/gtest.h>

#include <array>

using namespace collector;

namespace {

// A record with bytes 12-19 as given.
std::array<uint8_t, kDk1835RecordBytes> Record(std::array<uint8_t, 8> fields) {
  // All other bytes are zero, so the expected lines depend on the eight given fields alone.
  std::array<uint8_t, kDk1835RecordBytes> record{};
  for (size_t i = 0; i < fields.size(); ++i) record[12 + i] = fields[i];
  return record;
}

// The fields are month, day, hour, minute and type, then a two-byte number and the relay byte. In
// the hour byte 0x63 the part 0x20 means PM and 0x40 is set when access is granted, leaving hour
// 03. The number 0x2519 is 9497 in decimal.
const auto kExampleA = Record({0x06, 0x20, 0x63, 0x48, 0x22, 0x25, 0x19, 0x00});
// The hour byte 0x52 is a granted 12 without the PM part, so it reads 12:05AM, and the XML
// DATETIME turns it into 0005.
const auto kExampleB = Record({0x12, 0x31, 0x52, 0x05, 0x00, 0x25, 0x19, 0xFD});

// Lines are compared whole, blanks included, because an empty field still leaves its separators: a
// record without relays ends in two blanks after "Deny".
TEST(DK1835Record, Table) {
  struct {
    std::array<uint8_t, kDk1835RecordBytes> record;
    bool xml;
    const char* line;
  } cases[] = {
      {kExampleA, false, "20/06/24  03:48PM  22  APB Use OK  9497    Open  Relay1  IN"},
      {kExampleA, true,
       "<DK1835><DATE>20/06/24</DATE><TIME>03:48PM</TIME><DATETIME>202406201548</DATETIME>"
       "<TYPE>22</TYPE><EVENT>APB Use OK</EVENT><NUMBER>9497</NUMBER><NAME></NAME>"
       "<ACCESS>Open</ACCESS><RELAY>1</RELAY><APB>IN</APB><ETH>00</ETH></DK1835>IN"},
      {kExampleB, false, "31/12/24  12:05AM  00  Directory  63016    Admit  Relay0  Relay2  "},
      {kExampleB, true,
       "<DK1835><DATE>31/12/24</DATE><TIME>12:05AM</TIME><DATETIME>202412310005</DATETIME>"
       "<TYPE>00</TYPE><EVENT>Directory</EVENT><NUMBER>63016</NUMBER><NAME></NAME>"
       "<ACCESS>Admit</ACCESS><RELAY>0,2</RELAY><APB></APB><ETH>FD</ETH></DK1835>"},
      // Not granted: "Deny"; type 1 then lists no relay.
      {Record({0x01, 0x02, 0x03, 0x04, 0x24, 0x00, 0x00, 0x00}), false,
       "02/01/24  03:04AM  24  APB Violation  0    Deny  Relay1  IN"},
      {Record({0x01, 0x02, 0x03, 0x04, 0x01, 0x25, 0x19, 0x03}), false,
       "02/01/24  03:04AM  01  Entry Code  2519    Deny  "},
      // Other types take the number as it stands; a gate name for type 9.
      {Record({0x01, 0x02, 0x23, 0x04, 0x09, 0xFF, 0xE3, 0x00}), false,
       "02/01/24  03:04PM  09  System  65507  Gate Power On  Deny  Relay1  "},
      // Type 32 with relay byte 7: no event name, none from the gates.
      {Record({0x01, 0x02, 0x03, 0x04, 0x20, 0x00, 0x05, 0x07}), false,
       "02/01/24  03:04AM  20  APB Re-Sync  5    Deny  "},
      {Record({0x01, 0x02, 0x03, 0x04, 0x20, 0x00, 0x05, 0x02}), false,
       "02/01/24  03:04AM  20  APB Re-Sync  5  Re-Sync One Manually  Deny  "},
      // PM 12 stays 12 on the 24-hour clock.
      {Record({0x01, 0x02, 0x32, 0x04, 0x05, 0x25, 0x19, 0x00}), true,
       "<DK1835><DATE>02/01/24</DATE><TIME>12:04PM</TIME><DATETIME>202401021204</DATETIME>"
       "<TYPE>05</TYPE><EVENT>System</EVENT><NUMBER>9497</NUMBER><NAME></NAME>"
       "<ACCESS>Deny</ACCESS><RELAY></RELAY><APB></APB><ETH>00</ETH></DK1835>"},
  };
  // The year is an argument since the record has none; DATE shows its last two digits and DATETIME
  // all four.
  for (const auto& c : cases) EXPECT_EQ(DecodeDk1835Record(c.record.data(), 2024, c.xml), c.line);
}

TEST(DK1835Decoder, EveryWholeRecordOfABlockIsDecoded) {
  // The first argument selects XML lines and the second supplies the year, fixed here to be
  // independent of the clock.
  CDK1835Decoder decoder(false, [] { return 2024; });
  std::vector<uint8_t> block(kExampleA.begin(), kExampleA.end());
  block.insert(block.end(), kExampleB.begin(), kExampleB.end());
  block.push_back(0x11);  // the start of a record cut off
  const std::vector<std::string> lines = decoder.Decode(block.data(), block.size());
  // Lines come in the order of the records, and the single byte after the second record adds none.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], DecodeDk1835Record(kExampleA.data(), 2024, false));
  EXPECT_EQ(lines[1], DecodeDk1835Record(kExampleB.data(), 2024, false));
  EXPECT_TRUE(decoder.Decode(kExampleA.data(), kDk1835RecordBytes - 1).empty());
  // Whole records do not count as an answer to the poll; only a 'Z' does.
  EXPECT_FALSE(decoder.Answered());
}

TEST(DK1835Decoder, AZAnswersThePollAndWhatFollowsIsDecoded) {
  // The answer may come alone in a block: it sets the state and gives no line.
  CDK1835Decoder alone(false, [] { return 2024; });
  const uint8_t z = 'Z';
  EXPECT_TRUE(alone.Decode(&z, 1).empty());
  EXPECT_TRUE(alone.Answered());

  CDK1835Decoder merged(true, [] { return 2024; });
  std::vector<uint8_t> block = {'Z'};
  block.insert(block.end(), kExampleA.begin(), kExampleA.end());
  const std::vector<std::string> lines = merged.Decode(block.data(), block.size());
  EXPECT_TRUE(merged.Answered());
  // The 'Z' must be taken off before the records are cut; left in, it would shift each field by
  // one byte.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], DecodeDk1835Record(kExampleA.data(), 2024, true));
}

}  // namespace
