// The device table from SOFTWARE\COLLECTOR and the replies of the
// device-type files.

#include <gtest/gtest.h>

#include <fstream>

#include "collector/device_reply.h"
#include "collector/device_table.h"
#include "collector/gear_kit.h"
#include "platform/win/registry.h"
#include "platform/win/tests/temp_root.h"

using namespace collector;

namespace {

// Each value is cut to its low eight bits, so the tables can mix plain int and character literals.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

TEST(ParseHexResponse, Table) {
  // Tokens of one digit count as well, in either case: "a F 1g" gives 0x0A and 0x0F, while 1g
  // holds a character that is no hex digit and adds nothing.
  struct {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"06 15", Bytes({0x06, 0x15})},
      {"06 00 15", Bytes({0x06, 0x00, 0x15})},  // a zero byte is kept
      {"06 0A0B 15", Bytes({0x06})},           // a token too long ends it
      {"06  15", Bytes({0x06, 0x15})},         // double blanks are skipped
      {"a F 1g", Bytes({0x0A, 0x0F})},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexResponse(c.text), c.bytes) << c.text;
  // With no blank in it the whole text is one token that is too long, so parsing ends before the
  // first byte.
  EXPECT_EQ(ParseHexResponse(std::string(600, 'f')).size(), 0u);
  std::string many;
  // 300 tokens would make 300 bytes; the result ends at kMaxReplyBytes instead.
  for (int i = 0; i < 300; ++i) many += "41 ";
  EXPECT_EQ(ParseHexResponse(many).size(), kMaxReplyBytes);
}

// The type files go into DV and the two map files into the root above it. The readers are handed
// only the DV folder, so they have to find devmap.ini and GearKit.ini from there. gtest builds a
// new fixture for each test, so no file written by one test is seen through another's root_.
class DeviceConfigTest : public ::testing::Test {
 protected:
  void TypeFile(int type, const std::string& text) {
    // An ofstream creates no folders, so DV must exist before the file is opened.
    std::filesystem::create_directories(root_.path() / "DV");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a reader opens the file.
    std::ofstream(root_.path() / "DV" / ("devtype" + std::to_string(type) + ".ini")) << text;
  }
  // The path is relative to SOFTWARE\COLLECTOR, so a test names only the part below it, such as
  // COM\\1.
  std::optional<win::RegKey> Key(const std::string& path) {
    return win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\" + path);
  }
  void ProgramFile(const char* name, const std::string& text) {
    // Opening truncates, so a later call with the same name replaces the earlier text; the devmap
    // test relies on this to try several maps in turn.
    std::ofstream(root_.path() / name) << text;
  }
  std::filesystem::path DeviceFolder() const { return root_.path() / "DV"; }

  TempRoot root_;
};

// DATATYPE chooses how RESPONSE_STRING is read: 1 takes the characters as they are, 0 parses them
// as hex tokens. USE_RESPONSE=0 switches the reply off even though a string is present, as type 5
// shows.
TEST_F(DeviceConfigTest, RepliesComeFromTheTypeFile) {
  TypeFile(3, "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=ACK\n");
  TypeFile(4, "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=0\nRESPONSE_STRING=06 00 15\n");
  TypeFile(5, "[GENERAL]\nUSE_RESPONSE=0\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=ACK\n");
  // The text form is held to the same limit as the hex form: 300 characters come back as
  // kMaxReplyBytes.
  TypeFile(6, "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=" +
                  std::string(300, 'r') + "\n");
  EXPECT_EQ(ReadDeviceReply(DeviceFolder(), 3), Bytes({'A', 'C', 'K'}));
  EXPECT_EQ(ReadDeviceReply(DeviceFolder(), 4), Bytes({0x06, 0x00, 0x15}));
  EXPECT_TRUE(ReadDeviceReply(DeviceFolder(), 5).empty());
  EXPECT_EQ(ReadDeviceReply(DeviceFolder(), 6).size(), kMaxReplyBytes);
  EXPECT_TRUE(ReadDeviceReply(DeviceFolder(), 7).empty());  // no file
}

TEST_F(DeviceConfigTest, TableHoldsTheUsablePortsAndTheirCameras) {
  Key("COM")->SetDword("Count", 4);
  auto com1 = Key("COM\\1");
  com1->SetDword("DeviceType", 27);
  com1->SetDword("SetupCollector", 0x30020);  // 9600 N 8 1
  com1->SetString("Device", "/dev/pts/77");
  auto com2 = Key("COM\\2");
  com2->SetDword("DeviceType", 3);
  // Read from the right, the hex digits choose parity, baud rate, stop bits, flow control and data
  // bits. In 0x21012 they are 2 for E, 1 for 4800, 0 for one stop bit, 1 for XON/XOFF and 2 for
  // seven data bits; in 0x30020 the baud digit 2 gives 9600 and the data digit 3 gives eight bits.
  com2->SetDword("SetupCollector", 0x21012);  // E 4800 1 XON/XOFF 7
  Key("COM\\3")->SetDword("SetupCollector", 0x30020);  // no device type
  auto com4 = Key("COM\\4");
  com4->SetDword("DeviceType", 3);
  // The parity digit matches no parity, so the record is left out of the table and reported, as
  // COM3 is.
  com4->SetDword("SetupCollector", 0x0000A);  // parity index 10
  TypeFile(3, "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=OK\n");
  // Without this entry type 3 would have no reply, whatever its type file says.
  ProgramFile("devmap.ini", "[TYPES]\nLEN=1\nTYPE1=3\n");
  Key("CAM")->SetDword("Count", 4);
  // The first element is spelled out as a tuple because the list's type is deduced from it; the
  // bare braces after it only convert to that type.
  for (const auto& [cam, type, index] : {std::tuple{"1", 1, 1}, {"2", 1, 0}, {"3", 2, 0}, {"4", 1, 1}}) {
    auto key = Key(std::string("CAM\\") + cam);
    key->SetDword("ConnectType", type);
    key->SetDword("ConnectIndex", index);
  }

  std::vector<std::string> problems;
  const DeviceTable table = ReadDeviceTable(DeviceFolder(), problems);
  ASSERT_EQ(table.serial.size(), 2u);
  EXPECT_EQ(table.cameraCount, 4);
  const SerialDevice& first = table.serial[0];
  EXPECT_EQ(first.portNumber, 1);
  EXPECT_EQ(first.deviceType, 27);
  EXPECT_EQ(first.device, "/dev/pts/77");
  EXPECT_EQ(SerialSettingsText(first.line), "baud=9600 parity=N data=8 stop=1");
  EXPECT_EQ(first.cameraMask, 0b0010u);  // camera 2 (index 1); camera 3 is a network device's
  EXPECT_TRUE(first.reply.empty());
  const SerialDevice& second = table.serial[1];
  EXPECT_EQ(second.portNumber, 2);
  // COM2 has no Device value, so the path is built from the port number less one: 2 gives ttyS1.
  EXPECT_EQ(second.device, "/dev/ttyS1");
  EXPECT_EQ(second.line.parity, 'E');
  // ConnectType 1 with ConnectIndex 1 means the second COM record. Cameras 1 and 4 are bound to
  // it, which sets bits 0 and 3.
  EXPECT_EQ(second.cameraMask, 0b1001u);
  EXPECT_EQ(second.reply, Bytes({'O', 'K'}));
  // Problems come in record order, and neither a missing Device value nor a type without a reply
  // adds one.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("COM3"), std::string::npos);
  EXPECT_NE(problems[1].find("COM4"), std::string::npos);
}

// The mask is 32 bits wide with one bit for each camera, so a larger Count has to be cut before
// any bit is set.
TEST_F(DeviceConfigTest, CameraRecordsBeyondThirtyTwoAreLeftOut) {
  Key("CAM")->SetDword("Count", 40);
  Key("COM")->SetDword("Count", 1);
  auto com1 = Key("COM\\1");
  com1->SetDword("DeviceType", 3);
  // ConnectIndex is left unset and counts as 0, which binds these cameras to the first serial
  // record.
  for (int cam = 1; cam <= 40; ++cam) Key("CAM\\" + std::to_string(cam))->SetDword("ConnectType", 1);
  std::vector<std::string> problems;
  const DeviceTable table = ReadDeviceTable(DeviceFolder(), problems);
  EXPECT_EQ(table.cameraCount, kMaxCameras);
  ASSERT_EQ(table.serial.size(), 1u);
  EXPECT_EQ(table.serial[0].cameraMask, 0xFFFFFFFFu);
  // The eight cameras too many give one problem together, not one each.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("CAM"), std::string::npos);
}

TEST_F(DeviceConfigTest, OnlyTheTypesDevmapListsAnswer) {
  const std::string ack = "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=ACK\n";
  TypeFile(3, ack);
  TypeFile(4, ack);
  std::vector<std::string> problems;
  EXPECT_TRUE(ReadReplyTable(DeviceFolder(), problems).empty()) << "no devmap.ini";
  // LEN rules: TYPE1 is present, but with a length of 0 it is not read.
  ProgramFile("devmap.ini", "[TYPES]\nLEN=0\nTYPE1=3\n");
  EXPECT_TRUE(ReadReplyTable(DeviceFolder(), problems).empty()) << "LEN 0";
  ProgramFile("devmap.ini", "[TYPES]\nLEN=2\nTYPE1=4\nTYPE2=9\n");
  const auto replies = ReadReplyTable(DeviceFolder(), problems);
  ASSERT_EQ(replies.size(), 1u);  // type 9 has no file: it answers nothing
  EXPECT_EQ(replies.at(4), Bytes({'A', 'C', 'K'}));
  // A missing map, an empty map and a listed type without a file are all ordinary states and are
  // not reported.
  EXPECT_TRUE(problems.empty());
  std::string many = "[TYPES]\nLEN=60\n";
  for (int i = 1; i <= 60; ++i) many += "TYPE" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  ProgramFile("devmap.ini", many);
  // Type 52 gets a file so that its absence can only come from the limit on the map's length, not
  // from a missing reply.
  TypeFile(52, ack);
  EXPECT_EQ(ReadReplyTable(DeviceFolder(), problems).count(52), 0u);
  EXPECT_EQ(problems.size(), 1u);
}

TEST_F(DeviceConfigTest, NetworkRecordsFollowTheSerialOnesWithTheirCameras) {
  Key("COM")->SetDword("Count", 1);
  Key("COM\\1")->SetDword("DeviceType", 3);
  Key("LAN")->SetDword("Count", 5);
  const struct {
    int protocol, port, type;
    const char* address;
  } records[] = {{1, 7001, 3, ""}, {2, 7002, 4, "127.0.0.2"}, {5, 7003, 3, ""}, {0, 7004, 18, "10.0.0.9"},
                 {1, 7005, 9, ""}};
  // ProtocolType selects the link: 0 is Control, 1 is Udp, 2 is Tcp, and 5 ends up as None. A
  // record with link None stays in the table without a problem, while a type outside the map
  // removes the record.
  for (int r = 0; r < 5; ++r) {
    auto key = Key("LAN\\" + std::to_string(r + 1));
    key->SetDword("ProtocolType", records[r].protocol);
    key->SetDword("Port", records[r].port);
    key->SetDword("DeviceType", records[r].type);
    key->SetString("Address", records[r].address);
  }
  // Type 9 is not in the map; type 4 sends XML.
  ProgramFile("GearKit.ini", "[MAP]\nLEN=3\nDEVICE1=3\nDEVICE2=4\nDEVICE3=18\n[XML]\nTYPE4=1\n");
  Key("CAM")->SetDword("Count", 5);
  // Pairs of ConnectType and ConnectIndex, where type 1 points at a COM record and type 2 at a LAN
  // record, counted from 0. Cameras 1 and 4 share LAN1, giving 0b01001; camera 3 has LAN2, giving
  // 0b00100; camera 2 belongs to COM1.
  const std::tuple<int, int> bindings[] = {{2, 0}, {1, 0}, {2, 1}, {2, 0}, {2, 4}};
  for (int c = 0; c < 5; ++c) {
    auto key = Key("CAM\\" + std::to_string(c + 1));
    key->SetDword("ConnectType", std::get<0>(bindings[c]));
    key->SetDword("ConnectIndex", std::get<1>(bindings[c]));
  }
  std::vector<std::string> problems;
  const DeviceTable table = ReadDeviceTable(DeviceFolder(), problems);
  ASSERT_EQ(table.serial.size(), 1u);
  EXPECT_EQ(table.serial[0].cameraMask, 0b00010u);
  ASSERT_EQ(table.network.size(), 4u);
  const struct {
    NetworkLink link;
    int port;
    uint32_t mask;
    bool xml;
    const char* address;
  } expected[] = {{NetworkLink::Udp, 7001, 0b01001u, false, ""},
                  {NetworkLink::Tcp, 7002, 0b00100u, true, "127.0.0.2"},
                  {NetworkLink::None, 7003, 0, false, ""},  // protocol 5: never opened
                  {NetworkLink::Control, 7004, 0, false, "10.0.0.9"}};
  for (size_t i = 0; i < 4; ++i) {
    const NetworkDevice& d = table.network[i];
    EXPECT_EQ(d.recordIndex, int(i)) << i;
    EXPECT_EQ(d.link, expected[i].link) << i;
    EXPECT_EQ(d.port, expected[i].port) << i;
    EXPECT_EQ(d.cameraMask, expected[i].mask) << i;
    EXPECT_EQ(d.useXml, expected[i].xml) << i;
    EXPECT_EQ(d.address, expected[i].address) << i;
  }
  // Camera 5 is bound to LAN record 5, whose type is not in the map.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("LAN5"), std::string::npos);
}

TEST_F(DeviceConfigTest, TheDeviceMapDecidesWhichTypesAreServed) {
  CGearKitExt kit;
  const std::string folder = root_.path().string();
  EXPECT_EQ(kit.GetMapDeviceLength(folder), 256) << "without a map file every type";
  EXPECT_EQ(kit.GetMapDeviceIndex(folder, 27), 27);
  EXPECT_EQ(kit.GetUseXML(27), 0);
  ProgramFile("GearKit.ini", "[MAP]\nLEN=2\nDEVICE1=27\nDEVICE2=3\n[XML]\nTYPE27=1\n");
  // The first object was already queried while no map existed, so the file is read through a new
  // one.
  CGearKitExt mapped;
  EXPECT_EQ(mapped.GetMapDeviceLength(folder), 2);
  // Positions count from 1, which leaves 0 free to mean that a type is not in the map.
  EXPECT_EQ(MapPosition(mapped, folder, 3), 2);
  EXPECT_EQ(MapPosition(mapped, folder, 4), 0);
  // The argument is a position, not a type: position 3 lies beyond LEN=2 and gives 0, although
  // type 3 is in the map.
  EXPECT_EQ(mapped.GetMapDeviceIndex(folder, 3), 0);
  EXPECT_EQ(mapped.GetUseXML(27), 1);
  EXPECT_EQ(mapped.GetUseXML(3), 0);

  Key("COM")->SetDword("Count", 2);
  Key("COM\\1")->SetDword("DeviceType", 27);
  Key("COM\\2")->SetDword("DeviceType", 5);
  Key("CAM")->SetDword("Count", 1);
  Key("CAM\\1")->SetDword("ConnectType", 1);
  Key("CAM\\1")->SetDword("ConnectIndex", 1);
  std::vector<std::string> problems;
  const DeviceTable table = ReadDeviceTable(DeviceFolder(), problems);
  ASSERT_EQ(table.serial.size(), 1u);
  EXPECT_TRUE(table.serial[0].useXml);
  // The count covers the registry's records, so COM2 is included even though its type 5 is not
  // mapped and it has no entry in serial.
  EXPECT_EQ(table.serialRecordCount, 2);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("COM2"), std::string::npos);
}

TEST_F(DeviceConfigTest, NoPortsGiveNoTable) {
  std::vector<std::string> problems;
  EXPECT_TRUE(ReadDeviceTable(DeviceFolder(), problems).serial.empty());
  // A registry without any port count is a valid empty setup, not a problem.
  EXPECT_TRUE(problems.empty());
}

}  // namespace
