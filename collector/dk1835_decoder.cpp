/*
 * Turns blocks of fixed-size binary event records into text lines, plain or XML. Decode strips a
 * leading answer byte, noting that the controller has responded, and hands each whole record to
 * DecodeDk1835Record. That function unpacks the date, time, type, number and relay byte, looks up
 * names in constant tables, and formats the line. Records carry no year, so the decoder asks its
 * year function for every record.
 */
#include "collector/dk1835_decoder.h"

#include <cstdio>
#include <ctime>

namespace collector {
namespace {

// 0x59 gives 59. Nibbles above 9 are not rejected: 0x1F gives 25.
int Bcd(uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

struct TypeName {
  int first, last;
  const char* name;
};
// Ranges include both ends. Types in the gaps, such as 3 or 29 to 31, get an empty name.
constexpr TypeName kTypeNames[] = {
    {0, 0, "Directory"},   {1, 1, "Entry Code"},   {2, 2, "Cards"},        {4, 4, "Postal"},
    {5, 10, "System"},     {11, 11, "Hold Begin"}, {12, 12, "Hold End"},   {13, 21, "Modem"},
    {22, 28, "RS232"},     {32, 32, "APB Re-Sync"}, {33, 33, "APB Counter"}, {34, 35, "APB Use OK"},
    {36, 37, "APB Violation"}};

// `relay` is matched against the raw relay byte, which for types 32 and 33 selects the event
// instead of listing relays: type 32 with byte 2 is "Re-Sync One Manually".
struct EventName {
  int type;
  int relay;  // -1: any
  const char* name;
};
constexpr EventName kEventNames[] = {
    {13, -1, "Download Data"},
    {14, -1, "Upload Data"},
    {15, -1, "Upload Transaction"},
    {16, -1, "Unsuccessful"},
    {17, -1, "Download Changes Only"},
    {18, -1, "Download Data Failed"},
    {19, -1, "Upload Data Failed"},
    {20, -1, "Upload Transactions Failed"},
    {21, -1, "Download Changes Failed"},
    {22, -1, "Download Data"},
    {23, -1, "Upload Data"},
    {24, -1, "Upload Trans"},
    {25, -1, "Download Data - Failed"},
    {26, -1, "Upload Data - Failed"},
    {27, -1, "Upload Trans - Failed"},
    {28, -1, "Unsuccessful"},
    {32, 0, "Re-Sync All Manually"},
    {32, 1, "Re-Sync All By Download"},
    {32, 2, "Re-Sync One Manually"},
    {32, 3, "Re-Sync List By Download"},
    {32, 4, "Schedule Re-Sync All"},
    {33, 0, "Set Facility Counter Manually"},
    {33, 1, "Set Facility Counter By Download"},
    {33, 2, "Users In Facility"},
    {33, 3, "Dec Facility Counter Past Zero"}};

struct GateName {
  int number;
  const char* name;
};
constexpr GateName kGateNames[] = {
    {0xFFE0, "Gate Operate 100 Times"},      {0xFFE1, "Gate Forced"},
    {0xFFE2, "Gate Hit Obstruction"},        {0xFFE3, "Gate Power On"},
    {0xFFE4, "Gate Key 1 On 5 Minutes"},     {0xFFE5, "Gate Key 2 On 5 Minutes"},
    {0xFFE6, "Gate Reverse On 5 Minutes"},   {0xFFE7, "Gate 5/14FT On 5 Minutes"},
    {0xFFE8, "Gate Input On 5 Minutes Rels"}, {0xFFE9, "Gate Stop On 5 Minutes"},
    {0xFFEA, "Gate Reverse Loop On 5 Mins"}, {0xFFEB, "Gate Exit Loop On 5 Minutes"},
    {0xFFEC, "1601 Up On 5 Minutes"},        {0xFFED, "1601 Down On 5 Minutes"},
    {0xFFEE, "1601 Up Loop On 5 Minutes"},   {0xFFEF, "1601 Down Loop on 5 Minutes"},
    {0xFFF0, "1601 Power On"},               {0xFFF1, "1601 Input On 5 Minutes Rels"},
    {0xFFF2, "Pedestrian Gate Stuck Open"},  {0xFFF3, "Pedestrian Gate Closed"},
    {0xFFF4, "1601 Hit Obstruction"},        {0xFFF5, "Gate Open On 5 Minutes"},
    {0xFFF6, "Gate Close On 5 Minutes"},     {0xFFF7, "Gate 1 Power Off"},
    {0xFFF8, "1601 Power Off"},              {0xFFFB, "Open Beam On 5 Min"},
    {0xFFFC, "Close Beam On 5 Min"},         {0xFFFD, "Open Edge Activated"},
    {0xFF80, "Close Edge Activated"},        {0xFF81, "Gate Shutdown"},
    {0xFF82, "Reset Pushed"},                {0xFFA0, "Alarm On"},
    {0xFFA1, "Reset Pushed"},                {0xFFA2, "Beam On 5 Minutes"}};

const char* TypeNameOf(int type) {
  for (const TypeName& row : kTypeNames)
    if (type >= row.first && type <= row.last) return row.name;
  return "";
}

// The type table has precedence; the gate table is tried only when that gives no match and the
// number is 0xFF80 or more. Type 5 with number bytes FF E1 makes 0xFFE1, "Gate Forced".
const char* EventNameOf(int type, int relay, int number) {
  for (const EventName& row : kEventNames)
    if (row.type == type && (row.relay < 0 || row.relay == relay)) return row.name;
  if (number >= 0xFF80)
    for (const GateName& row : kGateNames)
      if (row.number == number) return row.name;
  return "";
}

// Types 0 and 1 list relays only when access was granted; the other types here list them either
// way.
bool ListsRelays(int type, bool granted) {
  return type == 2 || type == 4 || (type >= 6 && type <= 12) || (type >= 34 && type <= 37) ||
         ((type == 0 || type == 1) && granted);
}

// Bytes 0 to 17 name relays 1 to 18, and 18 names relay 0. 0xFC to 0xFF stand for combinations of
// relays 0, 1 and 2; other values list none.
std::vector<int> Relays(uint8_t byte) {
  if (byte <= 17) return {byte + 1};
  switch (byte) {
    case 18: return {0};
    case 0xFC: return {0, 1};
    case 0xFD: return {0, 2};
    case 0xFE: return {1, 2};
    case 0xFF: return {0, 1, 2};
    default: return {};
  }
}

int LocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace

std::string DecodeDk1835Record(const uint8_t record[kDk1835RecordBytes], int year, bool xml) {
  const int month = Bcd(record[12]), day = Bcd(record[13]);
  const uint8_t hourByte = record[14];
  // 0x72 reads as units 2 plus 10, so hour 12, with the PM and granted bits both set.
  const int hour = (hourByte & 0x0F) + ((hourByte & 0x10) ? 10 : 0);
  const bool pm = hourByte & 0x20, granted = hourByte & 0x40;
  const int minute = Bcd(record[15]);
  const int type = record[16];
  const uint8_t low = record[17], high = record[18], relayByte = record[19];
  const int bcdNumber = Bcd(low) * 100 + Bcd(high);
  // Number bytes 12 34 (hexadecimal) give 1234 for type 1, 65535 - 1234 = 64301 for type 0, and
  // 0x12 * 256 + 0x34 = 4660 for the rest.
  const int number = type == 0 ? 0xFFFF - bcdNumber : type == 1 ? bcdNumber : low * 256 + high;
  const char* access = !granted ? "Deny" : (type >= 34 && type <= 37) ? "Open" : "Admit";
  const char* apb = (type == 34 || type == 36) ? "IN" : (type == 35 || type == 37) ? "OUT" : "";
  const std::vector<int> relays = ListsRelays(type, granted) ? Relays(relayByte) : std::vector<int>{};
  const char* typeName = TypeNameOf(type);
  const char* eventName = EventNameOf(type, relayByte, number);
  const char* half = pm ? "PM" : "AM";
  char text[1024];
  if (xml) {
    std::string relayList;
    for (size_t i = 0; i < relays.size(); ++i)
      relayList += (i ? "," : "") + std::to_string(relays[i]);
    // 5 PM becomes 17, 12 PM stays 12 and 12 AM becomes 0. Only DATETIME uses this value; TIME
    // keeps the 12-hour form with its AM or PM.
    const int hour24 = pm ? (hour >= 1 && hour <= 11 ? hour + 12 : hour) : (hour == 12 ? 0 : hour);
    std::snprintf(text, sizeof text,
                  "<DK1835><DATE>%02d/%02d/%02d</DATE><TIME>%02d:%02d%s</TIME>"
                  "<DATETIME>%04d%02d%02d%02d%02d</DATETIME><TYPE>%02X</TYPE><EVENT>%s</EVENT>"
                  "<NUMBER>%d</NUMBER><NAME>%s</NAME><ACCESS>%s</ACCESS><RELAY>%s</RELAY>"
                  "<APB>%s</APB><ETH>%02X</ETH></DK1835>%s",
                  day, month, year % 100, hour, minute, half, year, month, day, hour24, minute,
                  type, typeName, number, eventName, access, relayList.c_str(), apb, relayByte,
                  apb);
    return text;
  }
  std::snprintf(text, sizeof text, "%02d/%02d/%02d  %02d:%02d%s  %02X  %s  %d  %s  %s  ", day,
                month, year % 100, hour, minute, half, type, typeName, number, eventName, access);
  std::string line = text;
  for (const int relay : relays) line += "Relay" + std::to_string(relay) + "  ";
  return line + apb;
}

CDK1835Decoder::CDK1835Decoder(bool xml, std::function<int()> year)
    : xml_(xml), year_(year ? std::move(year) : LocalYear) {}

std::vector<std::string> CDK1835Decoder::Decode(const uint8_t* data, size_t size) {
  // The size is tested before data[0] is read, so an empty block gives no lines. answered_ is
  // never cleared again, so one answer ends polling for the life of the decoder.
  if (size > 0 && data[0] == kDk1835Answer) {
    answered_ = true;
    ++data;
    --size;
  }
  std::vector<std::string> lines;
  // After the answer byte, 50 bytes give two records; the 6 left over are dropped, not kept for
  // the next call, so a record must arrive whole within one block.
  for (; size >= kDk1835RecordBytes; data += kDk1835RecordBytes, size -= kDk1835RecordBytes)
    lines.push_back(DecodeDk1835Record(data, year_(), xml_));
  return lines;
}

}  // namespace collector
