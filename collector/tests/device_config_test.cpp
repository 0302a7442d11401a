// The device table from SOFTWARE\COLLECTOR and the replies of the
// device-type files.

#include <gtest/gtest.h>

#include <fstream>

#include "collector/device_reply.h"
#include "collector/device_table.h"
#include "platform/win/registry.h"
#include "platform/win/tests/temp_root.h"

using namespace collector;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

TEST(ParseHexResponse, Table) {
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
  EXPECT_EQ(ParseHexResponse(std::string(600, 'f')).size(), 0u);
  std::string many;
  for (int i = 0; i < 300; ++i) many += "41 ";
  EXPECT_EQ(ParseHexResponse(many).size(), kMaxReplyBytes);
}

class DeviceConfigTest : public ::testing::Test {
 protected:
  void TypeFile(int type, const std::string& text) {
    std::filesystem::create_directories(root_.path() / "DV");
    std::ofstream(root_.path() / "DV" / ("devtype" + std::to_string(type) + ".ini")) << text;
  }
  std::optional<win::RegKey> Key(const std::string& path) {
    return win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\" + path);
  }
  std::filesystem::path DeviceFolder() const { return root_.path() / "DV"; }

  TempRoot root_;
};

TEST_F(DeviceConfigTest, RepliesComeFromTheTypeFile) {
  TypeFile(3, "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=ACK\n");
  TypeFile(4, "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=0\nRESPONSE_STRING=06 00 15\n");
  TypeFile(5, "[GENERAL]\nUSE_RESPONSE=0\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=ACK\n");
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
  com2->SetDword("SetupCollector", 0x21012);  // E 4800 1 XON/XOFF 7
  Key("COM\\3")->SetDword("SetupCollector", 0x30020);  // no device type
  auto com4 = Key("COM\\4");
  com4->SetDword("DeviceType", 3);
  com4->SetDword("SetupCollector", 0x0000A);  // parity index 10
  TypeFile(3, "[GENERAL]\nUSE_RESPONSE=1\n[RESPONSE]\nDATATYPE=1\nRESPONSE_STRING=OK\n");
  Key("CAM")->SetDword("Count", 4);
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
  EXPECT_EQ(second.device, "/dev/ttyS1");
  EXPECT_EQ(second.line.parity, 'E');
  EXPECT_EQ(second.cameraMask, 0b1001u);
  EXPECT_EQ(second.reply, Bytes({'O', 'K'}));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("COM3"), std::string::npos);
  EXPECT_NE(problems[1].find("COM4"), std::string::npos);
}

TEST_F(DeviceConfigTest, CameraRecordsBeyondThirtyTwoAreLeftOut) {
  Key("CAM")->SetDword("Count", 40);
  Key("COM")->SetDword("Count", 1);
  auto com1 = Key("COM\\1");
  com1->SetDword("DeviceType", 3);
  for (int cam = 1; cam <= 40; ++cam) Key("CAM\\" + std::to_string(cam))->SetDword("ConnectType", 1);
  std::vector<std::string> problems;
  const DeviceTable table = ReadDeviceTable(DeviceFolder(), problems);
  EXPECT_EQ(table.cameraCount, kMaxCameras);
  ASSERT_EQ(table.serial.size(), 1u);
  EXPECT_EQ(table.serial[0].cameraMask, 0xFFFFFFFFu);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("CAM"), std::string::npos);
}

TEST_F(DeviceConfigTest, NoPortsGiveNoTable) {
  std::vector<std::string> problems;
  EXPECT_TRUE(ReadDeviceTable(DeviceFolder(), problems).serial.empty());
  EXPECT_TRUE(problems.empty());
}

}  // namespace
