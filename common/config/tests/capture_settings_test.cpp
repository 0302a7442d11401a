// Reading the capture settings from the machine-wide registry.
#include <gtest/gtest.h>

#include <cstring>

#include "common/config/capture_settings.h"
#include "platform/win/registry.h"
#include "platform/win/tests/temp_root.h"

using namespace dvr::config;

TEST(UnpackSerialSettings, Table) {
  struct {
    uint32_t packed;
    uint8_t out[5];
  } cases[] = {{0x54321, {1, 2, 3, 4, 5}}, {0x7FFFFF, {15, 15, 15, 15, 15}}, {0, {0, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    uint8_t out[5];
    UnpackSerialSettings(c.packed, out);
    EXPECT_EQ(std::memcmp(out, c.out, 5), 0) << std::hex << c.packed;
  }
}

TEST(CaptureSettings, PortsKeepPolledNumbersWhenTheirKeyIsMissing) {
  TempRoot root;
  auto port1 = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM\\1");
  ASSERT_TRUE(port1);
  port1->SetDword("SetupCollector", 0x54321);
  port1->SetDword("DeviceType", 3);
  port1->SetDword("StartPollingID", 1);
  tagCOMPORTSETTING ports[2] = {};
  ports[0].endPollingId = 77;
  // Every field starts non-zero, which shows what a missing key resets: the serial indexes and the
  // device type, but not the polling numbers.
  ports[1] = {{9, 9, 9, 9, 9}, 5, 6, 7};
  CCaptureSettings().ReadComPorts(ports);
  EXPECT_EQ(ports[0].serial[4], 5);
  EXPECT_EQ(ports[0].deviceType, 3u);
  EXPECT_EQ(ports[0].startPollingId, 1u);
  EXPECT_EQ(ports[0].endPollingId, 77u);  // missing value: kept
  EXPECT_EQ(ports[1].serial[0], 0);       // missing key: indexes and type cleared
  EXPECT_EQ(ports[1].deviceType, 0u);
  EXPECT_EQ(ports[1].startPollingId, 6u);
}

TEST(CaptureSettings, CamerasReadFontAndBinding) {
  TempRoot root;
  auto cam1 = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM\\1");
  auto cam2 = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM\\2");
  auto cam3 = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM\\3");
  ASSERT_TRUE(cam1 && cam2 && cam3);
  // The registry holds unsigned values; a negative height is stored as its 32-bit pattern and must
  // come back as -12.
  cam1->SetDword("lfHeight", static_cast<uint32_t>(-12));
  cam1->SetDword("lfItalic", 0x101);
  cam1->SetString("lfFaceName", "Arial");
  cam1->SetDword("YPos", 300);
  cam1->SetDword("ConnectType", 1);
  // The names grow from 5 to 20 to 40 characters, so a buffer length left over from the camera
  // before would cut this one short.
  cam2->SetString("lfFaceName", "Courier New Extended");
  cam3->SetString("lfFaceName", std::string(40, 'F'));
  cam3->SetDword("UseOverlay", 1);
  tagCAMSETTING cams[4] = {};
  cams[1].deviceId = 42;
  CCaptureSettings().ReadCameras(std::span(cams, 3));
  EXPECT_EQ(cams[0].font.lfHeight, -12);
  EXPECT_EQ(cams[0].font.lfItalic, 1);  // low byte
  EXPECT_STREQ(cams[0].font.lfFaceName, "Arial");
  // The position is kept in one byte: 300 - 256 = 44.
  EXPECT_EQ(cams[0].yPos, 44);
  EXPECT_EQ(cams[0].connectType, 1);
  EXPECT_STREQ(cams[1].font.lfFaceName, "Courier New Extended");  // longer than the first: in full
  EXPECT_EQ(cams[1].deviceId, 42u);  // missing value: kept
  EXPECT_EQ(std::string(cams[2].font.lfFaceName), std::string(31, 'F'));  // cut, terminated
  EXPECT_EQ(cams[2].useOverlay, 1u);
}

TEST(CaptureSettings, CameraWithoutFaceNameHasAnEmptyOne) {
  TempRoot root;
  auto cam = win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM\\1");
  ASSERT_TRUE(cam);
  cam->SetDword("lfWeight", 700);
  tagCAMSETTING cams[1];
  // Filling the record with a non-zero byte leaves no terminator in the face name, so the empty
  // string can only come from ReadCameras.
  std::memset(&cams, 0x41, sizeof cams);
  CCaptureSettings().ReadCameras(cams);
  EXPECT_STREQ(cams[0].font.lfFaceName, "");
  EXPECT_EQ(cams[0].font.lfWeight, 700);
}

// ConnectType picks the branch, 1 for COM and 2 for LAN, and ConnectIndex counts from 0 while the
// key names count from 1. Camera 1 with index 1 therefore reads COM\2, and camera 2 with index 0
// reads LAN\1.
TEST(CaptureSettings, ACamerasDeviceTypeComesFromItsPortOrNetworkDevice) {
  TempRoot root;
  auto key = [](const std::string& path) {
    // Create is called twice for the same path, so it must open an existing key and keep its
    // values.
    return *win::RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\" + path);
  };
  key("COM\\2").SetDword("DeviceType", 5);
  key("LAN\\1").SetDword("DeviceType", 9);
  key("CAM\\1").SetDword("ConnectType", 1);
  key("CAM\\1").SetDword("ConnectIndex", 1);
  key("CAM\\2").SetDword("ConnectType", 2);
  key("CAM\\2").SetDword("ConnectIndex", 0);
  key("CAM\\3").SetDword("ConnectType", 0);
  key("CAM\\3").SetDword("ConnectIndex", 1);
  key("CAM\\4").SetDword("ConnectType", 1);
  key("CAM\\4").SetDword("ConnectIndex", 4);
  key("CAM\\5").SetDword("ConnectType", 1);
  const CCaptureSettings settings;
  // Camera 3 has type 0, so its index is not followed although COM\2 exists; camera 4 points at a
  // port without a key; camera 5 has no index. Each gives -1.
  const int expected[] = {5, 9, -1, -1, -1, -1};  // camera 6 has no key
  for (int camera = 0; camera < 6; ++camera)
    EXPECT_EQ(settings.CameraDeviceType(camera), expected[camera]) << camera;
  EXPECT_EQ(settings.CameraDeviceType(-1), -1);
}
