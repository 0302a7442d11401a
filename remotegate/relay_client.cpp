/*
 * Opens a TCP connection for one message, sends it in a fixed layout and closes the connection
 * again. Both requests check the code's length before they connect, because the padding step would
 * cut a longer code silently. A registration ends with the send, while a query reads on until an
 * answer, a failure or the deadline settles its result. Nothing is kept between calls.
 */
#include "remotegate/relay_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "remotegate/reply_builder.h"
#include "remotegate/server_log.h"
#include "remotegate/socket_base.h"

namespace rgate {
namespace {

constexpr int kAnswerBytes = 1024;
constexpr int kReadWaitSeconds = 2;
constexpr size_t kAnswerHead = 20;   // "QB", 14 bytes, 4 digits m
constexpr size_t kBodySkip = 11;     // body bytes before the address
constexpr size_t kMaxBody = 266;     // an address of at most 255 bytes

// Fills the field with zero bytes, so a code of 4 characters is followed by 6 of them. The resize
// would also shorten a longer code, hence FitsCode first.
std::string PaddedCode(const std::string& code) {
  std::string field = code;
  field.resize(CRelayClient::kCodeBytes, '\0');
  return field;
}

bool FitsCode(const std::string& code) {
  if (code.size() <= CRelayClient::kCodeBytes) return true;
  AppendServerLog("Relay", "the code \"" + code + "\" is longer than 10 characters: not sent");
  return false;
}

}  // namespace

std::string CRelayClient::BuildRegistration(const std::string& code, char flag,
                                            const std::string& date, const std::string& time,
                                            const std::string& text) {
  // The field must stay four digits wide: a text of 37 bytes gives "0037".
  char length[8];
  std::snprintf(length, sizeof length, "%04u", static_cast<unsigned>(text.size() % 10000));
  return "RB" + PaddedCode(code) + flag + date + time + length + text;
}

bool CRelayClient::RegisterAddress(const std::string& host, int port, const std::string& code,
                                   char flag, const std::string& siteName) const {
  if (!FitsCode(code)) return false;
  CSocketBase socket;
  if (!socket.Create() || !socket.Connect(host, port)) return false;
  const std::string message = BuildRegistration(code, flag, LocalDateText(), LocalTimeText(),
                                                GetLocalAddressText() + "|" + siteName);
  const bool sent = socket.SendAll(message.data(), static_cast<int>(message.size())) > 0;
  socket.CloseSocket();
  return sent;
}

int CRelayClient::QueryAddress(const std::string& host, int port, const std::string& code,
                               char flag, std::string& address, int timeoutMs) const {
  address.clear();
  if (!FitsCode(code)) return 0;
  CSocketBase socket;
  if (!socket.Create() || !socket.Connect(host, port)) return 0;
  const std::string query = "QB" + PaddedCode(code) + flag;
  if (socket.SendAll(query.data(), static_cast<int>(query.size())) <= 0) {
    socket.CloseSocket();
    return 0;
  }
  // The deadline is tested between reads, and a read may itself wait 2 seconds, so a call can last
  // that much longer. With a timeoutMs of 0 nothing is read and kFailed comes back.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int result = kFailed;
  char answer[kAnswerBytes];
  while (std::chrono::steady_clock::now() < until) {
    const int n = socket.Receive(answer, kAnswerBytes, kReadWaitSeconds);
    if (n == 0) continue;  // nothing within the wait: read again
    // Tested before the length check below, which would turn a short refusal into kFailed.
    if (n >= 2 && std::memcmp(answer, "QX", 2) == 0) {
      result = 0;
      break;
    }
    if (n < static_cast<int>(kAnswerHead)) break;  // a failed or short read
    if (std::memcmp(answer, "QB", 2) != 0) break;
    // A byte that is no digit leaves a meaningless m, so `digits` has to be tested before m is
    // used.
    size_t m = 0;
    bool digits = true;
    for (int i = 16; i < 20; ++i) {
      if (answer[i] < '0' || answer[i] > '9') digits = false;
      m = m * 10 + static_cast<size_t>(answer[i] - '0');
    }
    // Only an answer of its announced length with room for an address counts.
    if (digits && m > kBodySkip && m <= kMaxBody && static_cast<size_t>(n) == m + kAnswerHead) {
      // For m = 24 the answer is 44 bytes long, and the address is the 13 bytes from offset 31.
      address.assign(answer + kAnswerHead + kBodySkip, m - kBodySkip);
      result = static_cast<int>(m - kBodySkip);
    }
    break;
  }
  socket.CloseSocket();
  return result;
}

std::string CRelayClient::GetLocalAddressText() {
  char name[256] = {};
  // The last byte is held back so that the zero-filled buffer stays terminated.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0) return {};
  std::string text;
  if (found) {
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted,
                sizeof dotted);
    text = dotted;
  }
  ::freeaddrinfo(found);
  return text;
}

}  // namespace rgate
