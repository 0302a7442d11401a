// The SMTP dialogue against a scripted server, for what a real server does
// not show: a greeting of several lines, EHLO refused, a wrong answer to
// DATA, silence past the reply time, CRAM-MD5, an oversized reply, a
// refused recipient (whose job's attachment is deleted all the same).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "notifier/mail_codecs.h"
#include "notifier/mail_service.h"
#include "notifier/smtp_connection.h"
#include "notifier/tests/mail_job_record.h"
#include "platform/win/tests/temp_root.h"

namespace notifier {
namespace {

// One step: a line the server expects (a prefix; empty: none), then what it
// sends (raw bytes; empty: nothing).
struct Step {
  std::string expect;
  std::string send;
};

// Serves one connection on a loopback port along the script and keeps
// every line it was sent.
class ScriptedServer {
 public:
  // The socket listens before the thread starts, so a client may connect as soon as the
  // constructor returns, even if Serve has not reached accept yet.
  explicit ScriptedServer(std::vector<Step> script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    // No port was set, so the system chose one at bind; it is read back here for the client.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The shutdown wakes an accept that no client ever reached, and the listener is closed only once
  // the thread has stopped using it. If a client did connect, join waits until that client closes,
  // so the tests declare the server before the connection, which is then destroyed first.
  ~ScriptedServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  const std::vector<std::string>& received() const { return received_; }
  std::string failure() const { return failure_; }

 private:
  void Serve() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::string pending;
    for (const Step& step : script_) {
      if (!step.expect.empty()) {
        size_t end;
        // TCP keeps no line borders: one recv may bring half a line or several. What follows the
        // first line end stays in `pending` for the next step.
        while ((end = pending.find("\r\n")) == std::string::npos) {
          char buffer[4096];
          const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
          if (got <= 0) {
            // The client hung up, or the read failed, while the script still expected a line.
            failure_ = "closed before \"" + step.expect + "\"";
            ::close(fd);
            return;
          }
          pending.append(buffer, static_cast<size_t>(got));
        }
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        received_.push_back(line);
        // A wrong line is noted but the script goes on, so the client still gets its replies and
        // does not hang; a later mismatch replaces the text.
        if (!line.starts_with(step.expect)) failure_ = "got \"" + line + "\" for \"" + step.expect + "\"";
      }
      // MSG_NOSIGNAL matters when the client has already hung up, as after an oversized reply:
      // otherwise SIGPIPE would end the whole test program.
      if (!step.send.empty()) ::send(fd, step.send.data(), step.send.size(), MSG_NOSIGNAL);
    }
    char rest[256];
    // Holds the connection open until the client closes it. After a step that sends nothing, the
    // client therefore meets silence and not a closed connection.
    while (::recv(fd, rest, sizeof rest, 0) > 0) {
    }
    ::close(fd);
  }

  std::vector<Step> script_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::string> received_;
  std::string failure_;
};

// The local name must match the "dvr.local" that the scripts expect after EHLO and HELO.
SmtpOptions At(int port, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  SmtpOptions options;
  options.port = port;
  options.replyTimeout = timeout;
  options.localName = "dvr.local";
  return options;
}

// A hyphen after the code means that more lines follow, and a space marks the last. A client that
// stopped at the first 220 line would take the second for the answer to its EHLO.
const std::vector<Step> kGreeting = {{"", "220-mail.test ESMTP\r\n220-second line\r\n220 ready\r\n"},
                                     {"EHLO dvr.local", "250-mail.test\r\n250-AUTH CRAM-MD5\r\n250 8BITMIME\r\n"}};

// Takes `head` by value, so the shared kGreeting is not changed.
std::vector<Step> With(std::vector<Step> head, const std::vector<Step>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(SmtpScript, AGreetingOfSeveralLinesAndCramMd5) {
  const std::string challenge = "<1896.697170952@postoffice.reston.mci.com>";
  // The challenge travels in Base64. The expected answer is computed by CramMd5Answer, so this
  // test checks the dialogue and not the digest itself.
  ScriptedServer server(With(kGreeting, {
      {"AUTH CRAM-MD5", "334 " + Base64Encode(challenge) + "\r\n"},
      {CramMd5Answer("tim", "tanstaaftanstaaf", challenge), "235 ok\r\n"},
      {"QUIT", "221 bye\r\n"}}));
  CSMTPConnection smtp(At(server.port()));
  EXPECT_TRUE(smtp.Connect("127.0.0.1", AuthMethod::CramMd5, "tim", "tanstaaftanstaaf"))
      << smtp.lastReply();
  smtp.Disconnect();
  EXPECT_EQ(server.failure(), "");
}

TEST(SmtpScript, AnEhloRefusedGoesOnWithHeloAndNoAuth) {
  // The 500 must not end the connection: the client tries again with HELO on the same one, and a
  // session without a login then counts as connected.
  ScriptedServer server({{"", "220 old server\r\n"},
                         {"EHLO dvr.local", "500 what?\r\n"},
                         {"HELO dvr.local", "250 hello\r\n"},
                         {"QUIT", "221 bye\r\n"}});
  CSMTPConnection smtp(At(server.port()));
  EXPECT_TRUE(smtp.Connect("127.0.0.1"));
  smtp.Disconnect();
  EXPECT_EQ(server.failure(), "");
}

TEST(SmtpScript, AuthNotOfferedFailsTheConnect) {
  // The single 250 line lists no extensions, so the login asked for cannot take place. Connect
  // must fail rather than go on without it.
  ScriptedServer server({{"", "220 ready\r\n"}, {"EHLO", "250 mail.test\r\n"}, {"QUIT", "221 bye\r\n"}});
  CSMTPConnection smtp(At(server.port()));
  EXPECT_FALSE(smtp.Connect("127.0.0.1", AuthMethod::Login, "u", "p"));
  EXPECT_NE(smtp.lastReply().find("does not offer"), std::string::npos) << smtp.lastReply();
}

TEST(SmtpScript, AWrongAnswerToDataFailsTheMessage) {
  // The right answer to DATA is 354. A 250 is a success code as well, so a check for any positive
  // reply would wrongly send the message text.
  ScriptedServer server(With(kGreeting, {{"MAIL FROM:<dvr@x>", "250 ok\r\n"},
                                         {"RCPT TO:<a@y>", "250 ok\r\n"},
                                         {"DATA", "250 ok\r\n"},
                                         {"QUIT", "221 bye\r\n"}}));
  CSMTPConnection smtp(At(server.port()));
  ASSERT_TRUE(smtp.Connect("127.0.0.1"));
  CMailMessage message;
  message.from = {"", "dvr@x"};
  message.to = {{"", "a@y"}};
  EXPECT_FALSE(smtp.SendMessage(message));
  EXPECT_EQ(smtp.lastCode(), 250);
}

TEST(SmtpScript, SilencePastTheReplyTimeFailsAndOversizedRepliesAreCut) {
  {
    // The empty second step takes the EHLO and never answers, so only the client's limit of 300 ms
    // can end the wait.
    ScriptedServer silent({{"", "220 ready\r\n"}, {"EHLO", ""}});
    CSMTPConnection smtp(At(silent.port(), std::chrono::milliseconds(300)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(smtp.Connect("127.0.0.1"));
    // The bound of 3 s is wide enough for a slow machine, yet below the 5 s that At gives by
    // default, so it shows that the shorter limit was used.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(smtp.lastReply(), "timed out");
  }
  // Every line has the hyphen, so the reply never comes to an end. At three times kMaxReply the
  // client has to stop by size, not by the end of the data.
  std::string flood;
  while (flood.size() < 3 * CSMTPConnection::kMaxReply) flood += "220-" + std::string(100, 'x') + "\r\n";
  ScriptedServer chatty({{"", flood}});
  CSMTPConnection smtp(At(chatty.port()));
  EXPECT_FALSE(smtp.Connect("127.0.0.1"));
  EXPECT_EQ(smtp.lastReply(), "reply too long");
}

TEST(SmtpScript, ARefusedRecipientEndsTheSendAndTheAttachmentGoes) {
  TempRoot root("notifier-script");
  std::filesystem::create_directories(root.path() / "temp");
  const auto picture = root.path() / "temp" / "0123.jpg";
  std::ofstream(picture) << "jpeg";
  // After the 550 the script goes straight to QUIT, with no DATA step, as the job's only recipient
  // was refused.
  ScriptedServer server(With(kGreeting, {{"MAIL FROM:", "250 ok\r\n"},
                                         {"RCPT TO:", "550 no such user\r\n"},
                                         {"QUIT", "221 bye\r\n"}}));
  testing::JobFields fields;
  fields.attach = true;
  fields.path = picture.string();
  const auto record = testing::MailRecord(fields);
  dvr::CRingQueue queue(100, sizeof record);
  queue.Push(sizeof record, &record);
  CSteadyServiceClock clock;
  CSystemResolver resolver;
  std::vector<std::string> lines;
  // The factory gives the service a connection to the scripted port instead of a real mail server.
  CMailService service(queue, resolver, clock,
                       [&] { return std::make_unique<CSMTPConnection>(At(server.port())); },
                       [&](const std::string& line) { lines.push_back(line); });
  const std::atomic<bool> stop{false};
  // True although the mail failed: a refused recipient costs the job, not the service.
  EXPECT_TRUE(service.RunBatch(stop));
  EXPECT_FALSE(std::filesystem::exists(picture));
  ASSERT_FALSE(lines.empty());
  // The server's own reply is carried into the message; earlier lines may exist, so only the last
  // is compared.
  EXPECT_EQ(lines.back(), "mail not sent: 550 no such user");
}

}  // namespace
}  // namespace notifier
