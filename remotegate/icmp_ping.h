#pragma once
// One ICMP echo: on an unprivileged echo socket where the kernel allows it
// (net.ipv4.ping_group_range), on a raw socket otherwise.

#include <string>

namespace rgate {

class CIcmpPing {
 public:
  static constexpr int kNoAnswer = -1;
  static constexpr int kNotResolved = -3;
  static constexpr int kNoSocket = -5;

  // Sends `size` bytes of 0xAA and gives the round trip in ms (0 or more),
  // or one of the codes above. The wait is at most 10,000 ms.
  int Ping(const std::string& host, int size, int timeoutMs) const;
};

}  // namespace rgate
