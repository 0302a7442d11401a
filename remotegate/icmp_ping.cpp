/*
 * Measures one round trip to an IPv4 host: resolves the name, opens an ICMP socket, sends an echo
 * request and reads packets until the matching reply or the deadline. The two socket kinds deliver
 * replies differently, and the `raw` flag carries that difference into the parsing and the
 * identifier test.
 */
#include "remotegate/icmp_ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace rgate {
namespace {

constexpr int kMaxWaitMs = 10000;

uint16_t Checksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  // Bytes pair up high byte first, so 08 00 adds 0x0800; an odd last byte counts as the high half
  // of a word.
  for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (length % 2) sum += static_cast<uint32_t>(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return htons(static_cast<uint16_t>(~sum));
}

}  // namespace

int CIcmpPing::Ping(const std::string& host, int size, int timeoutMs) const {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return kNotResolved;
  // The AF_INET hint makes this cast valid, and the copy lets the list be freed at once.
  const sockaddr_in to = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  ::freeaddrinfo(found);

  bool raw = false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = true;
  }
  if (fd < 0) return kNoSocket;

  const uint16_t id = static_cast<uint16_t>(::getpid());
  std::vector<uint8_t> packet(sizeof(icmphdr) + static_cast<size_t>(std::max(size, 0)), 0xAA);
  // The checksum field has to be zero while the sum is taken; the result is patched in afterwards.
  icmphdr header{};
  header.type = ICMP_ECHO;
  header.un.echo.id = htons(id);
  header.un.echo.sequence = htons(1);
  std::memcpy(packet.data(), &header, sizeof header);
  const uint16_t sum = Checksum(packet.data(), packet.size());
  std::memcpy(packet.data() + offsetof(icmphdr, checksum), &sum, 2);

  const auto start = std::chrono::steady_clock::now();
  // This result stands when the send fails as well as when the time runs out.
  int result = kNoAnswer;
  if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) >= 0) {
    const auto until = start + std::chrono::milliseconds(std::clamp(timeoutMs, 0, kMaxWaitMs));
    // The extra 92 bytes leave room for the IP header, at most 60 bytes, that a raw socket
    // delivers in front of the reply.
    std::vector<uint8_t> reply(packet.size() + 28 + 64);
    while (true) {
      // Worked out again on each pass, so unrelated packets cannot prolong the wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now())
                            .count();
      pollfd p{fd, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = ::recvfrom(fd, reply.data(), reply.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n <= 0 || from.sin_addr.s_addr != to.sin_addr.s_addr) continue;
      size_t at = 0;
      // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20.
      if (raw) at = static_cast<size_t>(reply[0] & 0x0F) * 4;  // past the IP header
      if (static_cast<size_t>(n) < at + sizeof(icmphdr)) continue;
      icmphdr answer;
      std::memcpy(&answer, reply.data() + at, sizeof answer);
      // An echo socket's identifier is the kernel's; a raw socket sees every echo.
      if (answer.type != ICMP_ECHOREPLY || (raw && ntohs(answer.un.echo.id) != id)) continue;
      // A reply in under a millisecond gives 0, which is a success; the failure codes are
      // negative.
      result = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
      break;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace rgate
