#pragma once
// The relay server's client (TCP to ServerIP on NETPORT6, one connection a
// message): "RB" registers this server's address and site name under its
// identity code; "QB" asks for the address registered under a code.

#include <string>

namespace rgate {

class CRelayClient {
 public:
  static constexpr int kFailed = -11;
  static constexpr size_t kCodeBytes = 10;

  // One "RB" message; false when the code does not fit its 10 bytes, or
  // the connection or the send failed.
  bool RegisterAddress(const std::string& host, int port, const std::string& code, char flag,
                       const std::string& siteName) const;
  // "QB": the address's length (at least 1) with the address in `address`;
  // 0 when the connection or the send failed, or the server knows no such
  // code ("QX"); kFailed for a time-out, a failed read or a malformed answer.
  int QueryAddress(const std::string& host, int port, const std::string& code, char flag,
                   std::string& address, int timeoutMs) const;
  // The first dotted address of this machine's host name (empty when it
  // has none).
  static std::string GetLocalAddressText();

  // The "RB" message's bytes at the given local time ("%04d%02d%02d",
  // "%02d%02d%02d"): code, flag, date, time, the text's length and the text.
  static std::string BuildRegistration(const std::string& code, char flag, const std::string& date,
                                       const std::string& time, const std::string& text);
};

}  // namespace rgate
