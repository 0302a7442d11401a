#pragma once
// A running network server for the tests: a fresh system folder with a
// halvane.dat and a user store, and the main frame listening on a free
// loopback port.

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/config/user_store.h"
#include "common/shell/headless.h"
#include "common/shell/pump.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "remotegate/rgate_frame.h"
#include "remotegate/tests/test_client.h"

namespace rgate::testing {

// halvane.dat lines: remote access on, four cameras with names on 0 and 2,
// and any further lines of section System.
inline std::string BasicConfig(const std::string& moreSystem = "") {
  return "[System]\nRemoteNetUse=1\nBD_CHANNEL=4\n" + moreSystem +
         "[CAMERA1]\nUSE=1\nCAMERA_NAME=Front door\n"
         "[CAMERA2]\nUSE=1\n"
         "[CAMERA3]\nUSE=1\nCAMERA_NAME=Yard\nStoreImageOnlyNetwork=1\n"
         "[CAMERA4]\nUSE=0\n";
}

// The Qt application the frames stand on, made once per test program on
// the test thread (which then owns every frame).
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "remotegate_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    shell::ChooseHeadlessPlatformWhenNoDisplay();
    return new QApplication(argc, argv);  // lives to the end of the run
  }();
  (void)app;
}

// Runs the test thread's event loop (the frame's timers and messages) until
// `done` or the limit; gives done().
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until) {
    shell::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

class ServerTest : public ::testing::Test {
 protected:
  // Writes halvane.dat and the accounts; call before StartServer.
  void WriteConfig(const std::string& text) {
    std::ofstream(win::WindowsDirectory() / "halvane.dat") << text;
  }
  void WriteUsers(const std::vector<std::string>& records) {
    ASSERT_TRUE(dvr::config::UserStore(win::Hive::CurrentUser).WriteTable(records, 0));
  }
  // The standard accounts: an administrator, a visitor limited to camera 0
  // and 1 (mask 3), one without the remote right, one with a 30-minute limit.
  void WriteStandardUsers() {
    using dvr::config::ScramblePassword;
    WriteUsers({"admin," + ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0",
                "guest," + ScramblePassword("visit") + ",0001000200000003,0,0",
                "local," + ScramblePassword("here") + ",1110111000000000,0,0",
                "timed," + ScramblePassword("tick") + ",0001000000000000,30,0"});
  }

  // The frame on the test thread, listening on a free loopback port. Its
  // sessions run on their own threads; its timers and window messages only
  // while the test pumps (PumpUntil).
  void StartServer(FrameOptions options = {}) {
    EnsureApplication();
    options.bindAddress = "127.0.0.1";
    if (!options.mainPort) options.mainPort = 0;
    if (!options.livePort) options.livePort = 0;
    if (!options.controlPort) options.controlPort = 0;
    if (!options.audioPort) options.audioPort = 0;
    if (!options.setupPort) options.setupPort = 0;
    frame_ = std::make_unique<CRGateMainFrame>(options);
    ASSERT_TRUE(frame_->Create());
  }
  void StopServer() { frame_.reset(); }
  void TearDown() override { StopServer(); }

  // A main-port client logged in from `address`; it stays connected.
  std::unique_ptr<TestClient> LogIn(const std::string& user, const std::string& password,
                                    const char* address = "127.0.0.1") {
    auto client = std::make_unique<TestClient>(port(), address);
    EXPECT_TRUE(client->Send(TestClient::Login(user, password)));
    EXPECT_TRUE(client->Read(4));
    client->Read(60, 200);  // the rest of the login reply
    return client;
  }

  CRGateMainFrame& frame() { return *frame_; }
  int port() { return frame_->MainPort(); }

  TempRoot root_;

 private:
  std::unique_ptr<CRGateMainFrame> frame_;
};

}  // namespace rgate::testing
