#pragma once
// What the capture program's end-to-end tests share: the test controller
// dk1835sim on a pseudo-terminal, and the capture registry that binds
// camera 2 (index 1) to the device on COM1.

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/registry.h"
#include "platform/win/tests/child_process.h"

namespace collector::testing {

// Starts dk1835sim with the arguments; gives the name of its terminal
// ("" when it gave none).
inline std::string StartController(const std::vector<std::string>& arguments,
                                   std::unique_ptr<ChildProcess>& controller) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const std::string program = std::string(std::getenv("DVR_TEST_BIN")) + "/dk1835sim";
  controller = std::make_unique<ChildProcess>([&] {
    ::dup2(out[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>("dk1835sim")};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return 127;
  });
  ::close(out[1]);
  char name[128] = {};
  const ssize_t got = ::read(out[0], name, sizeof name - 1);
  ::close(out[0]);
  if (got < 2) return {};
  name[got - 1] = '\0';  // the line's end
  return name;
}

// COM1: the terminal and the device type, 9600 N 8 1; camera 2 shows its texts.
inline bool BindCameraTwoToComOne(const std::string& terminal, int deviceType) {
  using win::RegKey;
  auto com = RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM");
  auto com1 = RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\COM\\1");
  auto cam = RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM");
  auto cam2 = RegKey::Create(win::Hive::LocalMachine, "SOFTWARE\\COLLECTOR\\CAM\\2");
  if (!com || !com1 || !cam || !cam2) return false;
  com->SetDword("Count", 1);
  com1->SetDword("DeviceType", uint32_t(deviceType));
  com1->SetDword("SetupCollector", 0x30020);
  com1->SetString("Device", terminal);
  cam->SetDword("Count", 2);
  cam2->SetDword("ConnectType", 1);
  cam2->SetDword("ConnectIndex", 0);
  return true;
}

}  // namespace collector::testing
