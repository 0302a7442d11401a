// The mail's header and text: the Date zone, the header fields (no Bcc),
// names that need quoting, the MIME parts and the refusal of texts that
// would inject header lines or commands.
#include "notifier/mail_message.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <ctime>

#include "notifier/mail_job.h"
#include "notifier/tests/mail_job_record.h"

namespace notifier {
namespace {

// The Date of a UTC moment in the POSIX zone `zone`.
std::string DateIn(const char* zone, std::time_t moment) {
  // The old value is copied because setenv may invalidate the pointer getenv returned. The pointer
  // itself is later used only to tell whether TZ was set at all.
  const char* old = ::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", zone, 1);
  ::tzset();
  // localtime_r need not read TZ by itself, which is why tzset has to run before it.
  std::tm local{};
  localtime_r(&moment, &local);
  // tm_gmtoff is in seconds east of UTC and already includes daylight time.
  const std::string text = FormatMailDate(local, local.tm_gmtoff);
  // An unset TZ is unset again instead of being left empty, as the two can mean different zones to
  // later tests.
  if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  return text;
}

TEST(MailDate, TheZoneFollowsTheLocalOffsetAndDaylightTime) {
  const std::time_t january = 1768478400;  // 2026-01-15 12:00 UTC, a Thursday
  const std::time_t july = 1784116800;     // 2026-07-15 12:00 UTC
  struct Case {
    const char* zone;
    std::time_t moment;
    std::string date;
  };
  // POSIX zones count west as positive, so IST-5:30 is ahead of UTC: 12:00 becomes 17:30 and
  // +0530. NST3:30 is behind, giving 08:30 in January; in July daylight time moves it an hour
  // forward to 09:30 and -0230. The half hours check that the sign covers the minutes too.
  const Case cases[] = {
      {"IST-5:30", january, "Thu, 15 Jan 2026 17:30:00 +0530"},
      {"NST3:30NDT,M3.2.0,M11.1.0", january, "Thu, 15 Jan 2026 08:30:00 -0330"},
      {"NST3:30NDT,M3.2.0,M11.1.0", july, "Wed, 15 Jul 2026 09:30:00 -0230"},
      {"UTC0", july, "Wed, 15 Jul 2026 12:00:00 +0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateIn(c.zone, c.moment), c.date) << c.zone;
}

TEST(MailMessage, TheHeaderHasItsFieldsAndNoBcc) {
  CMailMessage m;
  m.from = {"DVR", "dvr@example.com"};
  // Covers three ways to write a mailbox: a name holding "@" or a comma is quoted, a plain name is
  // not, and an empty name leaves the bare address.
  m.to = {{"a@x", "a@x"}, {"", "b@y"}};
  m.cc = {{"Desk, night", "c@z"}};
  m.bcc = {{"", "hidden@w"}};
  m.subject = "Motion";
  m.date = "Thu, 15 Jan 2026 17:30:00 +0530";
  // The lone dot must come out doubled, or the server would take it for the end of the message.
  m.SetBody("one\n.\ntwo");
  const std::string data = m.BuildData();
  EXPECT_EQ(data,
            "From: DVR <dvr@example.com>\r\nTo: \"a@x\" <a@x>,b@y\r\nCc: \"Desk, night\" <c@z>\r\n"
            "Subject: Motion\r\nDate: Thu, 15 Jan 2026 17:30:00 +0530\r\n"
            "X-Mailer: CSMTPConnection v1.3\r\nMIME-Version: 1.0\r\nContent-type: text/plain\r\n"
            "\r\none\r\n..\r\ntwo");
  // The hidden address is missing from the header yet stands in this list, which SendMessage turns
  // into RCPT commands.
  EXPECT_EQ(m.Recipients(), (std::vector<std::string>{"a@x", "b@y", "c@z", "hidden@w"}));
}

TEST(MailMessage, AnAttachmentGoesInAQuotedPartUnderALegalBoundary) {
  CMailMessage m;
  m.from = {"", "dvr@example.com"};
  m.to = {{"", "a@x"}};
  m.SetBody("text");
  // The blank in the file name makes the quotes around both name parameters necessary.
  m.AddAttachment(CMailAttachment{"0 1.jpg", std::string(57, 'j')});
  const std::string data = m.BuildData();
  // Read after BuildData, so the checks below use the boundary that stands in the data.
  ASSERT_FALSE(m.boundary.empty());
  EXPECT_EQ(m.boundary.find_first_of(" #\"\\"), std::string::npos) << m.boundary;
  EXPECT_NE(data.find("Content-type: multipart/mixed; boundary=\"" + m.boundary + "\"\r\n"),
            std::string::npos);
  EXPECT_NE(data.find("name=\"0 1.jpg\""), std::string::npos);
  EXPECT_NE(data.find("filename=\"0 1.jpg\""), std::string::npos);
  // The closing boundary is the very end of the data, with no CRLF after it; SendMessage adds that
  // along with the final dot.
  EXPECT_TRUE(data.ends_with("\r\n--" + m.boundary + "--"));
}

TEST(MailJobs, TextsThatWouldInjectRefuseTheJob) {
  struct Case {
    const char* what;
    testing::JobFields fields;
    bool refused;
  };
  // Starts from the defaults and changes one field, so a refusal can only come from that field.
  // The first case shows that the defaults themselves pass.
  auto with = [](auto change) {
    testing::JobFields f;
    change(f);
    return f;
  };
  // CR or LF would start a new header line or command, ">" would close the address within MAIL
  // FROM, and a blank would split an address.
  const Case cases[] = {
      {"a plain job", {}, false},
      {"CR LF in the subject", with([](auto& f) { f.subject = "x\r\nBcc: all@x"; }), true},
      {"LF in the name", with([](auto& f) { f.name = "DVR\nX: y"; }), true},
      {"CR LF in a recipient", with([](auto& f) { f.to = "a@x\r\nRCPT TO:<b@y>"; }), true},
      {"a bracket in the sender", with([](auto& f) { f.from = "a@x> SIZE=1"; }), true},
      {"a blank in a recipient", with([](auto& f) { f.to = "a@x b@y"; }), true},
  };
  for (const Case& c : cases) {
    const auto record = testing::MailRecord(c.fields);
    // Reading succeeds even for the bad texts; it is MakeMessage that refuses them.
    const auto job = ReadMailJob(std::as_bytes(std::span(&record, 1)));
    ASSERT_TRUE(job);
    EXPECT_EQ(!MakeMessage(*job), c.refused) << c.what;
  }
}

TEST(MailJobs, SenderAndRecipientsComeFromTheJob) {
  testing::JobFields f;
  // Blanks around an address are dropped, and so are the empty entries that ";;" and the last ";"
  // leave.
  f.to = " a@x;;b@y;";
  f.from = "";
  f.name = "";
  const auto record = testing::MailRecord(f);
  const auto job = ReadMailJob(std::as_bytes(std::span(&record, 1)));
  ASSERT_TRUE(job);
  const auto message = MakeMessage(*job);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->Recipients(), (std::vector<std::string>{"a@x", "b@y"}));
  EXPECT_EQ(message->from.HeaderText(), "DVR <a@x>") << "the name DVR, the first recipient";
}

TEST(MailJobs, AFullBodyReadsItsTwoHundredFiftyFiveCharacters) {
  testing::JobFields f;
  f.body = std::string(300, 'b');
  auto record = testing::MailRecord(f);
  // Fills the whole field, its last byte included, so the reader finds no terminator and has to
  // stop by size.
  std::memset(record.mail.body, 'b', sizeof record.mail.body);  // no zero within the field
  // These fields are made nonzero as well, so a reader running on into them would return extra
  // characters instead of stopping at a zero.
  record.mail.reserved1 = 'X';
  record.mail.sendInterval = 0x41414141;
  const auto job = ReadMailJob(std::as_bytes(std::span(&record, 1)));
  ASSERT_TRUE(job);
  EXPECT_EQ(job->body, std::string(255, 'b'));
  // A record cut to its first 1091 bytes has to be refused, not read in part.
  EXPECT_FALSE(ReadMailJob(std::as_bytes(std::span(&record, 1)).first(1091)));
}

}  // namespace
}  // namespace notifier
