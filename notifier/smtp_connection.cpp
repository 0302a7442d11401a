/*
 * Speaks SMTP over one socket: Command sends a line and ReadReply waits for its answer before the
 * next line goes out. Connect greets, moves to TLS when offered and logs in; SendMessage needs
 * that done first and can then be called repeatedly. The latest reply, or the reason there is
 * none, is kept in lastReply_ and lastCode_, which Greet and the login read right after a command,
 * so no other command may come between. extensions_ belongs to the latest greeting and decides on
 * TLS and login.
 */
#include "notifier/smtp_connection.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "notifier/mail_codecs.h"

namespace notifier {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string LocalName() {
  char name[256] = {};
  // The buffer starts zeroed and its last byte is withheld from the call, so the name is
  // terminated even when it is cut short.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "localhost";
  return name;
}

bool IsCode(std::string_view line) {
  return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) &&
         std::isdigit(static_cast<unsigned char>(line[2]));
}

}  // namespace

bool CSMTPConnection::Fail(std::string why) {
  lastReply_ = std::move(why);
  // Code 0 marks a failure without a usable reply. Greet depends on it: 0 is outside 500 to 599,
  // so a lost connection does not lead to a HELO attempt.
  lastCode_ = 0;
  return false;
}

bool CSMTPConnection::ReadReply(int expected) {
  std::string reply;
  for (;;) {
    const size_t end = pending_.find("\r\n");
    if (end == std::string::npos) {
      // The unfinished line counts too, so a server that never sends a CRLF cannot make the buffer
      // grow without end.
      if (pending_.size() + reply.size() > kMaxReply) return Fail("reply too long");
      if (!socket_.Receive(pending_, options_.replyTimeout)) return Fail(socket_.error());
      continue;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 2);
    if (!IsCode(line)) return Fail("not an SMTP reply: " + line.substr(0, 80));
    // "250-SIZE" announces more lines; "250 OK" or a bare "250" ends the reply.
    const bool last = line.size() == 3 || line[3] == ' ';
    if (!reply.empty()) reply += "\n";
    reply += line;
    if (reply.size() > kMaxReply) return Fail("reply too long");
    if (last) break;
  }
  lastReply_ = reply;
  // The last line's code counts. In a one-line reply rfind gives npos, and npos + 1 wraps to 0,
  // the start of the text.
  lastCode_ = std::stoi(reply.substr(reply.rfind('\n') + 1, 3));
  return lastCode_ == expected;
}

std::string CSMTPConnection::ReplyArgument() const {
  const size_t start = lastReply_.rfind('\n');
  const std::string line = lastReply_.substr(start == std::string::npos ? 0 : start + 1);
  return line.size() > 4 ? line.substr(4) : std::string();
}

bool CSMTPConnection::Command(std::string_view line, int expected) {
  if (!socket_.Send(line)) return Fail(socket_.error());
  return ReadReply(expected);
}

bool CSMTPConnection::Offers(std::string_view keyword) const {
  const std::string word = Upper(keyword);
  return std::ranges::any_of(extensions_, [&](const std::string& e) {
    // The added blank makes only the whole keyword match, alone or followed by its parameters.
    return e == word || e.starts_with(word + " ");
  });
}

bool CSMTPConnection::OffersAuth(std::string_view mechanism) const {
  // Blanks on both sides match whole names only: " LOGIN PLAIN " holds " PLAIN ", " XPLAIN " does
  // not. "AUTH " and "AUTH=" are both five characters, so one substr fits either form.
  const std::string word = " " + Upper(mechanism) + " ";
  return std::ranges::any_of(extensions_, [&](const std::string& e) {
    return (e.starts_with("AUTH ") || e.starts_with("AUTH=")) &&
           (" " + e.substr(5) + " ").find(word) != std::string::npos;
  });
}

bool CSMTPConnection::Greet() {
  const std::string name = options_.localName.empty() ? LocalName() : options_.localName;
  extensions_.clear();
  if (!Command("EHLO " + name + "\r\n", 250)) {
    // A 4xx or a missing reply ends the greeting here. After HELO extensions_ stays empty, so
    // Connect skips STARTTLS and a login by any method but None is refused.
    if (lastCode_ < 500 || lastCode_ > 599) return false;
    return Command("HELO " + name + "\r\n", 250);
  }
  size_t at = 0;
  for (size_t line = 0; at != std::string::npos; ++line) {
    const size_t next = lastReply_.find('\n', at);
    const std::string text =
        lastReply_.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (line > 0 && text.size() > 4) extensions_.push_back(Upper(text.substr(4)));
    at = next == std::string::npos ? next : next + 1;
  }
  return true;
}

bool CSMTPConnection::Connect(const std::string& host, AuthMethod method, std::string_view user,
                              std::string_view password) {
  Disconnect();
  host_ = host;
  pending_.clear();
  const std::chrono::milliseconds connectWait = std::min(options_.replyTimeout,
                                                         std::chrono::milliseconds(60000));
  bool ok = socket_.Connect(host, options_.port, connectWait) || Fail(socket_.error());
  // Set before the greeting, so that Disconnect still sends QUIT when a later step fails.
  connected_ = ok;
  ok = ok && ReadReply(220) && Greet();
  if (ok && Offers("STARTTLS")) {
    // Once TLS is offered, a refusal or a failed handshake fails the whole connect; the dialogue
    // does not go on in clear.
    ok = Command("STARTTLS\r\n", 220) &&
         (socket_.StartTls(host, options_.tls, options_.replyTimeout) || Fail(socket_.error()));
    // Bytes received in clear must not be taken for replies inside TLS. The second greeting
    // replaces the extensions, which may differ there.
    pending_.clear();
    ok = ok && Greet();
  }
  ok = ok && Authenticate(method, user, password);
  if (!ok) {
    // The QUIT in Disconnect overwrites the reply, so the real cause is saved and put back for the
    // caller.
    const std::string reply = lastReply_;
    const int code = lastCode_;
    Disconnect();
    lastReply_ = reply;
    lastCode_ = code;
  }
  return ok;
}

bool CSMTPConnection::Authenticate(AuthMethod method, std::string_view user,
                                   std::string_view password) {
  if (method == AuthMethod::None) return true;
  // Indexed by the value of AuthMethod, so the order here must follow the enum.
  static constexpr std::string_view kNames[] = {"", "PLAIN", "LOGIN", "CRAM-MD5"};
  const std::string_view name = kNames[static_cast<int>(method)];
  if (!OffersAuth(name)) return Fail("the server does not offer AUTH " + std::string(name));
  if (method != AuthMethod::CramMd5 && !socket_.IsTls() && !options_.plainAuthWithoutTls)
    return Fail("AUTH " + std::string(name) + " refused without TLS");
  switch (method) {
    case AuthMethod::Plain: {
      std::string identity;
      // User "ann" with password "pw" gives NUL, ann, NUL, pw; the part before the first NUL, the
      // authorization identity, is empty. The NULs are added as characters because the string
      // literal "\0" would append nothing.
      identity += '\0';
      identity += user;
      identity += '\0';
      identity += password;
      return Command("AUTH PLAIN\r\n", 334) && Command(Base64Encode(identity) + "\r\n", 235);
    }
    case AuthMethod::Login:
      // The prompts' wording differs between servers ("Username:", "User
      // Name"); the order is what counts.
      return Command("AUTH LOGIN\r\n", 334) && Command(Base64Encode(user) + "\r\n", 334) &&
             Command(Base64Encode(password) + "\r\n", 235);
    case AuthMethod::CramMd5: {
      if (!Command("AUTH CRAM-MD5\r\n", 334)) return false;
      const auto challenge = Base64Decode(ReplyArgument());
      if (!challenge) return Fail("bad CRAM-MD5 challenge");
      return Command(CramMd5Answer(user, password, *challenge) + "\r\n", 235);
    }
    case AuthMethod::None: break;
  }
  return true;
}

bool CSMTPConnection::SendMessage(CMailMessage& message) {
  if (!connected_) return Fail("not connected");
  if (!Command("MAIL FROM:<" + message.from.address + ">\r\n", 250)) return false;
  // One refused recipient gives up the whole message before DATA, so nobody gets it.
  for (const std::string& address : message.Recipients())
    if (!Command("RCPT TO:<" + address + ">\r\n", 250)) return false;
  if (!Command("DATA\r\n", 354)) return false;
  // The first CRLF ends the text's last line and the lone dot ends the message. Text lines that
  // begin with a dot must already be doubled by BuildData, or the server would stop early.
  return Command(message.BuildData() + "\r\n.\r\n", 250);
}

void CSMTPConnection::Disconnect() {
  if (connected_ && socket_.IsOpen()) {
    constexpr std::chrono::milliseconds kQuitWait{5000};
    const auto wait = options_.replyTimeout;
    // Closing should not wait the full reply time, five minutes by default, for a silent server. A
    // shorter setting, such as 2 s, is kept, and the caller's value is restored afterwards.
    options_.replyTimeout = std::min(wait, kQuitWait);
    Command("QUIT\r\n", 221);
    options_.replyTimeout = wait;
  }
  connected_ = false;
  socket_.Close();
}

}  // namespace notifier
