/*
 * Finds the host's address by walking the system's interface list and copies its text into the
 * caller's fixed-size field.
 */
#include "common/local_ip.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace dvr {

std::string FirstLocalIPv4Text(const ifaddrs* list) {
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before the family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) return text;
  }
  return {};
}

bool GetLocalIPText(char* buffer) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  const std::string text = FirstLocalIPv4Text(list);
  // The text is already a copy, so the list can be freed before the result is tested.
  freeifaddrs(list);
  if (text.empty()) return false;
  // One byte is kept for the terminator.
  const std::size_t length = std::min(text.size(), kLocalIPTextSize - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return true;
}

}  // namespace dvr
