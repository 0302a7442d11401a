/*
 * Tests the choice of address on hand-built interface lists, which makes the result independent of
 * the machine. The real query comes last, and there only the form of the answer can be checked.
 */
#include "common/local_ip.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <deque>
#include <string>

namespace dvr {

namespace {

// A hand-made interface list in the form getifaddrs gives.
class InterfaceList {
 public:
  // A null address leaves ifa_addr null, as for an interface without an address. For a family
  // other than IPv4 only the family is stored and the text is ignored.
  void Add(const char* address, unsigned flags, int family = AF_INET) {
    sockaddr_storage& storage = addresses_.emplace_back();
    std::memset(&storage, 0, sizeof storage);
    storage.ss_family = static_cast<sa_family_t>(family);
    if (address != nullptr && family == AF_INET) {
      inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in&>(storage).sin_addr);
    }
    ifaddrs& entry = entries_.emplace_back();
    std::memset(&entry, 0, sizeof entry);
    entry.ifa_flags = flags;
    entry.ifa_addr = address ? reinterpret_cast<sockaddr*>(&storage) : nullptr;
    if (entries_.size() > 1) entries_[entries_.size() - 2].ifa_next = &entry;
  }
  const ifaddrs* Head() const { return entries_.empty() ? nullptr : &entries_.front(); }

 private:
  // The entries point at one another and at the addresses; a deque keeps its elements in place
  // when it grows at the end, where a vector could move them.
  std::deque<sockaddr_storage> addresses_;
  std::deque<ifaddrs> entries_;
};

TEST(LocalIPTest, FirstUpNonLoopbackIPv4IsChosen) {
  InterfaceList list;
  // Each of the first four entries fails one condition: no address, loopback, not IPv4, down. The
  // last one is usable too and shows that the first match wins.
  list.Add(nullptr, IFF_UP);
  list.Add("127.0.0.1", IFF_UP | IFF_LOOPBACK);
  list.Add("::1", IFF_UP, AF_INET6);
  list.Add("10.0.0.5", 0);  // down
  list.Add("192.168.0.10", IFF_UP);
  list.Add("172.16.0.1", IFF_UP);
  EXPECT_EQ(FirstLocalIPv4Text(list.Head()), "192.168.0.10");
}

TEST(LocalIPTest, NoAddressGivesEmpty) {
  InterfaceList list;
  EXPECT_EQ(FirstLocalIPv4Text(list.Head()), "");
  list.Add("127.0.0.1", IFF_UP | IFF_LOOPBACK);
  EXPECT_EQ(FirstLocalIPv4Text(list.Head()), "");
}

TEST(LocalIPTest, HostTextIsADottedAddressOrBufferUntouched) {
  char buffer[kLocalIPTextSize];
  // The filler shows whether a failed call wrote to the buffer.
  std::memset(buffer, '#', sizeof buffer);
  if (GetLocalIPText(buffer)) {
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, buffer, &parsed), 1) << buffer;
    EXPECT_FALSE(std::string(buffer).starts_with("127.")) << buffer;
  } else {
    EXPECT_EQ(buffer[0], '#');
  }
}

}  // namespace

}  // namespace dvr
