/*
 * Builds fixed-code replies in a caller's zeroed buffer and sends them over a session, with
 * helpers for padded numbers, local date and time text and a check against this host's own
 * addresses. SendReply goes through BuildReply, so a bad index or oversized fields never reach the
 * socket.
 */
#include "remotegate/reply_builder.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <cstring>
#include <ctime>

#include "remotegate/protocol_tables.h"
#include "remotegate/socket_base.h"

namespace rgate {

int BuildReply(char* buffer, int index, std::initializer_list<std::string_view> fields) {
  const auto table = ReplyCodes();
  if (index < 0 || index >= static_cast<int>(table.size())) return -1;
  std::memset(buffer, 0, kReplyBytes);
  std::memcpy(buffer, table[static_cast<size_t>(index)].code, 2);
  int length = 2;
  for (std::string_view field : fields) {
    // The size is checked before each copy, so the buffer is never overrun, but fields copied
    // before a failure stay in it. Two fields of 600 bytes fail at the second: 602 + 600 is over
    // 1,024.
    if (length + static_cast<int>(field.size()) > kReplyBytes) return -1;
    std::memcpy(buffer + length, field.data(), field.size());
    length += static_cast<int>(field.size());
  }
  return length;
}

int SendReply(CSocketBase& session, int index, std::initializer_list<std::string_view> fields) {
  if (!session.IsOpen()) return -2;
  char buffer[kReplyBytes];
  int length = BuildReply(buffer, index, fields);
  if (length < 0) return 0;
  return session.SendAll(buffer, length);
}

int SendPieces(CSocketBase& session, int pieceSize, int length, const char* data) {
  if (!session.IsOpen()) return -2;
  return session.SendPieces(data, length, pieceSize);
}

void PadNumber(std::string& text, long long value, int width) {
  std::string digits = std::to_string(value);
  // 7 at width 4 gives "0007"; 12345 at width 4 stays "12345", so the text may be longer than the
  // width.
  if (static_cast<int>(digits.size()) < width)
    text.append(static_cast<size_t>(width) - digits.size(), '0');
  text += digits;
}

std::string Padded(long long value, int width) {
  std::string text;
  PadNumber(text, value, width);
  return text;
}

namespace {
std::string FormatNow(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}
}  // namespace

std::string LocalDateText() { return FormatNow("%Y%m%d"); }
std::string LocalTimeText() { return FormatNow("%H%M%S"); }

bool IsLocalAddress(const std::string& address) {
  in_addr wanted{};
  if (::inet_pton(AF_INET, address.c_str(), &wanted) != 1) return false;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
    // An interface may be listed without an address, so the null test must come before the family
    // is read.
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    found = reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr == wanted.s_addr;
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace rgate
