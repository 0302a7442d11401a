#pragma once
// CMailSocket: one TCP connection to a mail server that can turn into TLS
// in the middle (STARTTLS), with time-outs on connecting and reading.

#include <openssl/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace notifier {

struct TlsPolicy {
  bool verify = true;  // the server's certificate must be valid for the host
  std::string caFile;  // trusted beside the system's authorities (may be empty)
};

class CMailSocket {
 public:
  CMailSocket() = default;
  ~CMailSocket();
  CMailSocket(const CMailSocket&) = delete;
  CMailSocket& operator=(const CMailSocket&) = delete;

  // Connects to the host (a name or a numeric address) within the time.
  bool Connect(const std::string& host, int port, std::chrono::milliseconds timeout);
  bool IsOpen() const { return fd_ >= 0; }
  bool IsTls() const { return ssl_ != nullptr; }
  void Close();

  // Runs the TLS handshake on the open connection.
  bool StartTls(const std::string& host, const TlsPolicy& policy,
                std::chrono::milliseconds timeout);

  bool Send(std::string_view bytes);
  // Appends what arrives to `out`: at least one byte, or false after the
  // time without any byte, at the end of the stream or on an error.
  bool Receive(std::string& out, std::chrono::milliseconds timeout);

  // Why the last operation failed.
  const std::string& error() const { return error_; }

 private:
  bool WaitFor(short events, std::chrono::milliseconds timeout);
  bool Fail(std::string why);

  int fd_ = -1;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string error_;
};

}  // namespace notifier
