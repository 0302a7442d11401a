#pragma once
// A running network server for the tests: a fresh system folder with a
// halvane.dat and a user store, and the main frame on its own thread (the
// thread that owns its window), listening on a free loopback port.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/config/user_store.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "remotegate/rgate_frame.h"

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

  void StartServer(FrameOptions options = {}) {
    options.bindAddress = "127.0.0.1";
    if (!options.mainPort) options.mainPort = 0;
    thread_ = std::thread([this, options] {
      CRGateMainFrame frame(options);
      const bool created = frame.Create();
      {
        std::lock_guard lock(mutex_);
        frame_ = &frame;
        created_ = created;
        ready_ = true;
      }
      ready_cv_.notify_all();
      if (created) frame.Run();
      std::lock_guard lock(mutex_);
      frame_ = nullptr;
    });
    std::unique_lock lock(mutex_);
    ready_cv_.wait(lock, [this] { return ready_; });
    ASSERT_TRUE(created_);
  }
  void StopServer() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      if (frame_) frame_->Close();
    }
    thread_.join();
  }
  void TearDown() override { StopServer(); }

  CRGateMainFrame& frame() { return *frame_; }
  int port() { return frame_->MainPort(); }

  TempRoot root_;

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_cv_;
  CRGateMainFrame* frame_ = nullptr;
  bool created_ = false;
  bool ready_ = false;
};

}  // namespace rgate::testing
