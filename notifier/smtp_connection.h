#pragma once
// CSMTPConnection: the SMTP dialogue with one server. Connect greets it
// with EHLO (HELO when EHLO is refused with a 5xx), turns the connection
// into TLS when the server offers STARTTLS, and authenticates only by a
// mechanism the server offers; PLAIN and LOGIN, which carry the password
// itself, need TLS unless the options allow them in clear. A reply is read
// up to its last line (the code followed by a blank), at most kMaxReply
// bytes, each read waiting at most the reply time.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "notifier/mail_message.h"
#include "notifier/mail_socket.h"

namespace notifier {

enum class AuthMethod { None = 0, Plain = 1, Login = 2, CramMd5 = 3 };

struct SmtpOptions {
  int port = 25;
  std::chrono::milliseconds replyTimeout{std::chrono::minutes(5)};
  bool plainAuthWithoutTls = false;
  TlsPolicy tls;
  std::string localName;  // the EHLO name; empty: this machine's host name
};

class CSMTPConnection {
 public:
  static constexpr size_t kMaxReply = 8192;

  explicit CSMTPConnection(SmtpOptions options = {}) : options_(std::move(options)) {}
  ~CSMTPConnection() { Disconnect(); }
  CSMTPConnection(const CSMTPConnection&) = delete;
  CSMTPConnection& operator=(const CSMTPConnection&) = delete;

  // True when greeted (and, with a method, authenticated).
  bool Connect(const std::string& host, AuthMethod method = AuthMethod::None,
               std::string_view user = {}, std::string_view password = {});
  bool IsConnected() const { return connected_; }
  bool IsTls() const { return socket_.IsTls(); }
  // True when the server accepted the message.
  bool SendMessage(CMailMessage& message);
  // QUIT when connected, then closes.
  void Disconnect();

  // The last reply (or why there is none) and its code (0 without a reply).
  const std::string& lastReply() const { return lastReply_; }
  int lastCode() const { return lastCode_; }

 private:
  bool Command(std::string_view line, int expected);
  bool ReadReply(int expected);
  bool Greet();
  bool Authenticate(AuthMethod method, std::string_view user, std::string_view password);
  bool Offers(std::string_view keyword) const;
  bool OffersAuth(std::string_view mechanism) const;
  bool Fail(std::string why);
  // The reply text after its code, of the last line.
  std::string ReplyArgument() const;

  SmtpOptions options_;
  CMailSocket socket_;
  std::string host_;
  bool connected_ = false;
  std::string pending_;  // bytes received past the last reply
  std::string lastReply_;
  int lastCode_ = 0;
  std::vector<std::string> extensions_;  // EHLO lines after the first, upper case
};

}  // namespace notifier
