// "station": a central station on the command line. Each connection brings
// one 72-byte report (big-endian numbers; "EX" with the point-of-sale record
// behind it), printed as a line.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/dvrclient/event_commands.h"

namespace dvrclient {
namespace {

// The least a report must have before PrintReport reads its fields; the highest offset it uses is
// 71.
constexpr size_t kReportBytes = 72;

// Reads four bytes, highest first: 00 00 00 03 gives 3. The cast keeps bytes from 0x80 up from
// being sign-extended.
uint32_t BigEndian(const std::string& r, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(r[at + i]);
  return v;
}

// A field is 20 bytes and may be full without a terminator. The three fields start at 11, 31 and
// 51, so the last ends right before the end mark at 71.
std::string Text(const std::string& r, size_t at) {
  return std::string(r.data() + at, strnlen(r.data() + at, 20));
}

// Collects until the sender closes, an error occurs or nothing comes for timeoutMs. The wait
// starts anew with each piece, so a slow sender can take longer in total. What arrived is returned
// even if it is short, and PrintReport tells the difference.
std::string ReadReport(int fd, int timeoutMs) {
  std::string bytes;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, timeoutMs) == 1) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

void PrintReport(const std::string& r) {
  std::cout << "report: " << r.size() << " bytes";
  // Must come before the fields are read, since they are taken at fixed offsets.
  if (r.size() < kReportBytes) {
    std::cout << " (short)" << std::endl;
    return;
  }
  const std::string code = r.substr(0, 2);
  std::cout << " " << code << " flag=" << int{static_cast<uint8_t>(r[2])};
  if (code == "EX")
    std::cout << " length=" << int{static_cast<uint8_t>(r[9])} * 255 + static_cast<uint8_t>(r[10]);
  else if (code == "DS")
    std::cout << " state=" << int{static_cast<uint8_t>(r[3])};
  else
    std::cout << " first=0x" << std::hex << BigEndian(r, 3) << " second=0x" << BigEndian(r, 7)
              << std::dec;
  std::cout << " address=" << Text(r, 11) << " time=" << Text(r, 31) << " serial=" << Text(r, 51)
            << (r[71] == 'E' ? "" : " (no end mark)") << std::endl;
}

}  // namespace

// Takes command.count connections one after the other; others wait in the listen queue meanwhile.
// Returns 0, 4 when a wait for a connection runs out, or 5 when it cannot listen.
int RunStation(const EventCommand& command, const std::string& address, int timeoutMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(command.port));
  const int on = 1;
  // Lets the station be started again at once while connections of an earlier run still linger on
  // the port.
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 || fd < 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    std::cerr << "dvrclient: cannot listen on " << address << " port " << command.port << ": "
              << std::strerror(errno) << "\n";
    if (fd >= 0) ::close(fd);
    return 5;
  }
  // Printed only once the socket listens, and flushed by endl, so a program reading this through a
  // pipe knows that it can connect.
  std::cout << "station: " << address << " port " << command.port << std::endl;
  int status = 0;
  for (int taken = 0; taken < command.count; ++taken) {
    // Each report gets the full timeout, counted from the end of the one before.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
      std::cerr << "dvrclient: no report within " << timeoutMs << " ms\n";
      status = 4;
      break;
    }
    const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    PrintReport(ReadReport(c, timeoutMs));
    ::close(c);
  }
  ::close(fd);
  return status;
}

}  // namespace dvrclient
