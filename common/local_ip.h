#pragma once
// The host's address as text, for notices and mail fields.

#include <cstddef>
#include <string>

struct ifaddrs;

namespace dvr {

// The size of the callers' address field, terminator included.
inline constexpr std::size_t kLocalIPTextSize = 52;

// Writes the dotted text of the host's first IPv4 address that is up and not
// a loopback address into `buffer` (kLocalIPTextSize bytes; a longer text is
// cut to 51 characters) and gives true; false with the buffer untouched when
// the host has no such address.
bool GetLocalIPText(char* buffer);

// The choice GetLocalIPText makes, over an interface list as getifaddrs gives
// it: the first entry that is up, not loopback and IPv4; "" when none is.
std::string FirstLocalIPv4Text(const ifaddrs* list);

}  // namespace dvr
