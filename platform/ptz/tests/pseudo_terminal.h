#pragma once
// A pseudo-terminal standing in for a serial PTZ camera: the library under
// test opens the slave side by its path (a COM port mapped in comports.ini)
// and the test reads what arrived on the master side.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ptz/com_ports.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace ptz::testing {

class PseudoTerminal {
 public:
  // `hold` keeps the slave side open between the library's opens and
  // closes; without it SlaveOpen tells whether the library holds the line.
  explicit PseudoTerminal(bool hold = true) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
      path_ = ::ptsname(master_);
    // Keeps the slave side alive between the library's opens and closes.
    if (hold && !path_.empty()) holder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    hold_ = hold;
  }
  ~PseudoTerminal() {
    if (holder_ >= 0) ::close(holder_);
    if (master_ >= 0) ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0 && !path_.empty() && (!hold_ || holder_ >= 0); }

  // False once every opener of the slave side closed it again (the master
  // side sees the hang-up); true while one holds it, and before the first.
  bool SlaveOpen() const {
    pollfd p{master_, 0, 0};
    ::poll(&p, 1, 0);
    return (p.revents & POLLHUP) == 0;
  }
  const std::string& path() const { return path_; }

  // Maps COM<port> of the current system folder to this terminal.
  bool MapAs(int port) const {
    return win::WritePrivateProfileString("Ports", "COM" + std::to_string(port), path_,
                                          win::SystemRoot() / kComPortsFile);
  }

  // Reads until `count` bytes came or `waitMs` passed.
  std::vector<uint8_t> Read(size_t count, int waitMs = 2000) {
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (bytes.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      uint8_t buffer[256];
      const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }

  // Whatever arrives within `waitMs` (for checks that nothing was sent).
  std::vector<uint8_t> Drain(int waitMs = 100) { return Read(4096, waitMs); }

 private:
  int master_ = -1;
  int holder_ = -1;
  bool hold_ = true;
  std::string path_;
};

// A Pelco-D frame taken apart, its sync byte and checksum checked.
struct PelcoDFrame {
  bool valid = false;
  int address = 0, command1 = 0, command2 = 0, data1 = 0, data2 = 0;
  bool operator==(const PelcoDFrame&) const = default;
};

inline PelcoDFrame DecodePelcoD(const std::vector<uint8_t>& b) {
  if (b.size() != 7 || b[0] != 0xFF) return {};
  if (static_cast<uint8_t>(b[1] + b[2] + b[3] + b[4] + b[5]) != b[6]) return {};
  return {true, b[1], b[2], b[3], b[4], b[5]};
}

// A Pelco-P frame: STX, address, data 1-4, ETX, XOR checksum.
struct PelcoPFrame {
  bool valid = false;
  int address = 0, data1 = 0, data2 = 0, data3 = 0, data4 = 0;
  bool operator==(const PelcoPFrame&) const = default;
};

inline PelcoPFrame DecodePelcoP(const std::vector<uint8_t>& b) {
  if (b.size() != 8 || b[0] != 0xA0 || b[6] != 0xAF) return {};
  uint8_t x = 0;
  for (int i = 0; i < 7; ++i) x ^= b[static_cast<size_t>(i)];
  if (x != b[7]) return {};
  return {true, b[1], b[2], b[3], b[4], b[5]};
}

}  // namespace ptz::testing
