/*
 * Loads the server's settings from a configuration file written by the test itself, then checks
 * what the object answers about cameras, ports, names and logins. ServerTest supplies the writing
 * of the configuration and the users, and ConfigPath names the file to read. Load reads that file,
 * so it has to be in place by then, and its result tells whether remote access is on.
 */
#include "remotegate/net_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remotegate/tests/server_fixture.h"

using namespace rgate;
using rgate::testing::ServerTest;

namespace {
std::filesystem::path ConfigPath() { return win::WindowsDirectory() / "halvane.dat"; }
}  // namespace

class NetSettingsTest : public ServerTest {};

TEST_F(NetSettingsTest, RemoteAccessOffReadsNothingElse) {
  // The 16 cameras and port 4444 are there to be ignored: the 4 and 3000 expected below are the
  // defaults, so a Load that read on would show.
  WriteConfig("[System]\nRemoteNetUse=0\nBD_CHANNEL=16\nNETPORT1=4444\n");
  CNetSettings settings(ConfigPath());
  EXPECT_FALSE(settings.Load());
  EXPECT_EQ(settings.GetCameraCount(), 4);
  EXPECT_EQ(settings.GetPort(0), 3000);
}

TEST_F(NetSettingsTest, DefaultsCamerasAndPorts) {
  // Sections count from 1 and the getters from 0, so CAMERA5 is index 4, the first beyond the
  // default count of 4.
  WriteConfig("[System]\nRemoteNetUse=1\n"
              "[CAMERA1]\nUSE=1\nTYPE=4\n[CAMERA2]\nUSE=1\n[CAMERA5]\nUSE=1\n");
  CNetSettings settings(ConfigPath());
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.GetCameraCount(), 4);
  EXPECT_EQ(settings.IsCameraInUse(0), 0);  // TYPE 4 is never in use
  EXPECT_EQ(settings.IsCameraInUse(1), 1);
  EXPECT_EQ(settings.IsCameraInUse(4), 0);  // beyond the camera count
  EXPECT_EQ(settings.GetPort(0), 3000);
  // Index n is NETPORT(n+1): NETPORT8 defaults to 0, NETPORT9 to 3007, and the indexes 9 and -1
  // give 0.
  EXPECT_EQ(settings.GetPort(7), 0);
  EXPECT_EQ(settings.GetPort(8), 3007);
  EXPECT_EQ(settings.GetPort(9), 0);
  EXPECT_EQ(settings.GetPort(-1), 0);
  EXPECT_EQ(settings.GetServerCheckInterval(), 86400000u);
  EXPECT_NE(settings.GetLoginKey(), 0);
}

TEST_F(NetSettingsTest, CameraNameList) {
  WriteConfig(rgate::testing::BasicConfig());
  CNetSettings settings(ConfigPath());
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.BuildCameraNameList(-1), "00Front door|02Yard|");
  EXPECT_EQ(settings.BuildCameraNameList(2), "02Yard");
  EXPECT_EQ(settings.BuildCameraNameList(1), "");
  EXPECT_EQ(settings.BuildCameraNameList(7), "");
}

TEST_F(NetSettingsTest, CheckUserLogin) {
  using dvr::config::ScramblePassword;
  WriteConfig(rgate::testing::BasicConfig());
  // In the third field the fourth digit is the remote-login right, the eighth the level and the
  // last eight the camera mask in hex. Guest's 0000000F gives cameras 0 to 3; twin, at level 0,
  // gets all 32 although its mask is 0. Two users are named twin, so a search ending at the first
  // would refuse the second password.
  WriteUsers({"admin," + ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0",
              "guest," + ScramblePassword("visit") + ",000100020000000F,0,0",
              "local," + ScramblePassword("here") + ",1110111000000000,0,0",
              "twin," + ScramblePassword("first") + ",0001000000000000,0,0",
              "twin," + ScramblePassword("second") + ",0001000000000000,0,0",
              "window," + ScramblePassword("w") + ",0001000000000000,30,5"});
  CNetSettings settings(ConfigPath());
  ASSERT_TRUE(settings.Load());
  struct Case {
    const char* name;
    const char* password;
    bool granted;
    uint32_t cameraMask;
  } cases[] = {
      {"admin", "Secret1", true, 0xFFFFFFFF},
      {"admin", "secret1", false, 0},  // exact password
      {"Admin", "Secret1", false, 0},  // exact name
      {"guest", "visit", true, 0xF},   // level 2: cameras of the mask only
      {"local", "here", false, 0},     // no remote-login right
      {"twin", "second", true, 0xFFFFFFFF},
      {"nobody", "x", false, 0},
  };
  for (const Case& c : cases) {
    LoginGrant grant;
    EXPECT_EQ(settings.CheckUserLogin(c.name, c.password, grant), c.granted) << c.name;
    uint32_t mask = 0;
    // Bit b stands for camera b. The flags have to be exactly 0 or 1, as a 2 would set the next
    // camera's bit.
    for (int b = 0; b < 32; ++b) mask |= uint32_t{grant.cameraFlags[b]} << b;
    EXPECT_EQ(mask, c.cameraMask) << c.name;
  }

  // The fifth field: minutes after an event notice (hours dropped).
  LoginGrant grant;
  EXPECT_FALSE(settings.CheckUserLogin("window", "w", grant));  // no notice yet
  const std::time_t now = std::time(nullptr);
  // The window is 5 minutes: 3 lies inside, 5 is already outside, and 62 counts as 62 - 60 = 2,
  // inside again.
  for (auto [minutesAgo, granted] : {std::pair{3, true}, {5, false}, {62, true}}) {
    settings.SetLastEventTime(now - minutesAgo * 60);
    EXPECT_EQ(settings.CheckUserLogin("window", "w", grant), granted) << minutesAgo;
  }
  EXPECT_EQ(grant.timeLimitMs, 1800000u);
}

// Settings the server cannot use are named with the file and key, and say
// what the server does instead.
TEST_F(NetSettingsTest, BadSettingsAreNamed) {
  const std::string file = ConfigPath().string() + ": [System] ";
  struct Case {
    const char* lines;
    bool remoteAccess;
    std::vector<std::string> problems;
  };
  // A bad port falls back to its default, other numbers outside their range to the nearest limit,
  // and text to 0, which turns remote access off. The lines must also match in order, and that
  // isn't the file's: ServerIPCheckTime is named before RemoteMaxSessions.
  const Case cases[] = {
      {"RemoteNetUse=yes\n", false, {file + "RemoteNetUse: \"yes\" is not a number; 0 is used"}},
      {"RemoteNetUse=1\nNETPORT1=70000\nNETPORT9=-1\n", true,
       {file + "NETPORT1: 70000 is outside 0 to 65535; 3000 is used",
        file + "NETPORT9: -1 is outside 0 to 65535; 3007 is used"}},
      {"RemoteNetUse=1\nBD_CHANNEL=1000\nRemoteMaxSessions=0\nServerIPCheckTime=-3\n", true,
       {file + "BD_CHANNEL: 1000 is outside 1 to 32; 32 is used",
        file + "ServerIPCheckTime: -3 is outside 0 to 71582; 0 is used",
        file + "RemoteMaxSessions: 0 is below 1; 1 is used"}},
      {"RemoteNetUse=1\nNETPORT1=4444\nNETPORT8=0\n", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    WriteConfig(std::string("[System]\n") + c.lines);
    CNetSettings settings(ConfigPath());
    EXPECT_EQ(settings.Load(), c.remoteAccess);
    EXPECT_EQ(settings.Problems().Lines(), c.problems);
  }
  CNetSettings settings(ConfigPath());
  WriteConfig("[System]\nRemoteNetUse=1\nNETPORT1=70000\nBD_CHANNEL=1000\n");
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.GetPort(0), 3000);  // never the 4464 that 70000 would become
  EXPECT_EQ(settings.GetCameraCount(), 32);
}
