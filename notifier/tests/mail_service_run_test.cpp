// Mail jobs sent through a real SMTP server on loopback (aiosmtpd): every
// connection mode, in clear and behind STARTTLS; the mail as Python's email
// package reads it; the attachment's fate; five jobs a connection.
#include "notifier/mail_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include "notifier/tests/mail_job_record.h"
#include "notifier/tests/smtp_sink.h"
#include "platform/win/tests/temp_root.h"

namespace notifier {
namespace {

namespace fs = std::filesystem;
using testing::JobFields;
using testing::SmtpSink;

// A clock that moves only when slept on.
class FakeClock : public IServiceClock {
 public:
  uint64_t NowMs() override { return now_; }
  // Returns at once, so waits of many seconds in the service cost the tests no real time.
  void SleepMs(uint32_t ms) override { now_ += ms; }

 private:
  // Atomic because one test runs the service on a thread of its own.
  std::atomic<uint64_t> now_{1000};
};

// Every domain's mail host is the loopback address.
class LoopbackResolver : public IResolver {
 public:
  // A job whose mail host is looked up by domain therefore reaches the local sink too.
  std::vector<MxRecord> QueryMx(const std::string&) override { return {{10, "127.0.0.1"}}; }
};

// Gives each test its own folder, queue and clock. Tests queue records, run the service against a
// sink's port, and then judge by what the sink received and which files are left.
class MailServiceRun : public ::testing::Test {
 protected:
  void Queue(const JobFields& fields) {
    const auto record = testing::MailRecord(fields);
    ASSERT_TRUE(queue_.Push(sizeof record, &record));
  }
  // Runs one batch with connections to `port`; the fake times they were made.
  std::vector<uint64_t> RunBatch(int port, SmtpOptions options = {}) {
    options.port = port;
    // Ten seconds in place of the five minute default, so a stuck dialogue fails the test soon.
    options.replyTimeout = std::chrono::seconds(10);
    std::vector<uint64_t> connects;
    // The service asks this factory for its connections, so the list gets one entry for each one
    // made, stamped with the fake time.
    CMailService service(queue_, resolver_, clock_, [&] {
      connects.push_back(clock_.NowMs());
      return std::make_unique<CSMTPConnection>(options);
    });
    const std::atomic<bool> stop{false};
    service.RunBatch(stop);
    return connects;
  }
  // A snapshot file in the system folder's temp/, as the recorder makes it.
  fs::path Snapshot(const std::string& bytes) {
    fs::create_directories(temp_.path() / "temp");
    const fs::path file = temp_.path() / "temp" / "01766000000aBcDeF.jpg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  TempRoot temp_{"notifier-mail"};
  dvr::CRingQueue queue_{100, sizeof(dvr::records::tagMAIL_NOTICE)};
  LoopbackResolver resolver_;
  FakeClock clock_;
};

TEST_F(MailServiceRun, EveryModeArrivesInClearAndBehindStartTls) {
  ASSERT_TRUE(testing::MakeTestCertificate(temp_.path()));
  struct Case {
    int mode;
    bool tls;
    bool allowPlain;  // the client's setting, and the server's offer in clear
  };
  // Modes 0 and 1 mail without a login, 2 to 4 log in. The TLS rows leave allowPlain false, so a
  // password sent as it is can only pass there because STARTTLS came first.
  const Case cases[] = {{0, false, false}, {1, false, false}, {2, false, true},
                        {3, false, true},  {4, false, true},  {1, true, false},
                        {2, true, false},  {3, true, false},  {4, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.tls ? " with TLS" : " in clear"));
    testing::SinkOptions sinkOptions;
    // Without a user the sink asks for no login, which modes 0 and 1 need.
    if (c.mode >= 2) sinkOptions = {"camera", "s3cret!", c.allowPlain, {}, {}};
    // The comma joins both assignments into one statement, so both depend on the condition.
    if (c.tls) sinkOptions.cert = temp_.path() / "cert.pem", sinkOptions.key = temp_.path() / "key.pem";
    SmtpSink sink(temp_.path() / ("sink" + std::to_string(c.mode) + (c.tls ? "t" : "")), sinkOptions);
    JobFields job;
    job.mode = c.mode;
    // User and password are filled in for each mode, so the empty "auth" expected below for modes
    // 0 and 1 shows that the service does not use them there.
    job.user = "camera";
    job.password = "s3cret!";
    Queue(job);
    SmtpOptions options;
    options.plainAuthWithoutTls = c.allowPlain;
    // The test certificate vouches for itself here, so verification stays on and still succeeds.
    options.tls.caFile = (temp_.path() / "cert.pem").string();
    RunBatch(sink.port(), options);
    const auto mails = sink.WaitForMails(1, std::chrono::seconds(5));
    ASSERT_EQ(mails.size(), 1u);
    // The sink's own record of the session is checked, not only the mail's arrival: a mail sent in
    // clear in a TLS row would fail here.
    EXPECT_EQ(mails[0].Envelope("tls"), c.tls ? "1" : "0");
    EXPECT_EQ(mails[0].Envelope("auth"), c.mode >= 2 ? "camera" : "");
  }
}

TEST_F(MailServiceRun, PasswordsStayOffAPlainConnectionAndUntrustedCertificatesAreRefused) {
  ASSERT_TRUE(testing::MakeTestCertificate(temp_.path()));
  {
    // This sink does offer logins in clear, so the refusal has to come from the client's side.
    SmtpSink sink(temp_.path() / "clear", {"camera", "pw", true, {}, {}});
    JobFields job;
    job.mode = 2;
    job.user = "camera";
    job.password = "pw";
    job.attach = true;
    job.path = Snapshot("jpeg").string();
    Queue(job);
    RunBatch(sink.port());
    EXPECT_TRUE(sink.Mails().empty()) << "AUTH PLAIN in clear is not allowed by default";
    EXPECT_TRUE(fs::exists(job.path)) << "a failed connect keeps the attachment";
  }
  // No caFile is given this time, so nothing vouches for the sink's certificate.
  SmtpSink sink(temp_.path() / "tls", {"", "", false, temp_.path() / "cert.pem", temp_.path() / "key.pem"});
  Queue(JobFields{});
  RunBatch(sink.port());
  EXPECT_TRUE(sink.Mails().empty()) << "a certificate nobody vouches for";
  SmtpOptions anyCertificate;
  // The same sink now gets a mail, which shows that only the certificate check stopped the first
  // try.
  anyCertificate.tls.verify = false;
  Queue(JobFields{});
  RunBatch(sink.port(), anyCertificate);
  EXPECT_EQ(sink.WaitForMails(1, std::chrono::seconds(5)).size(), 1u);
}

TEST_F(MailServiceRun, TheMailHasItsFieldsBodyAndAttachment) {
  SmtpSink sink(temp_.path() / "sink");
  std::string picture(3000, '\0');
  // 7 has no common factor with 256, so the values run through all 256 bytes, NUL, CR and LF among
  // them. A transfer that treats the picture as text would change it.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
  const fs::path snapshot = Snapshot(picture);
  JobFields job;
  job.to = "a@x.org;;b@y.org;";
  job.subject = "Motion on camera 1";
  // Each line tries one rule: a lone dot, a line that already starts with two dots, and an "=",
  // which quoted-printable must escape.
  job.body = "Camera 1\r\n.\r\n..two dots\r\nend = ok";
  job.attach = true;
  job.path = snapshot.string();
  Queue(job);
  RunBatch(sink.port());
  const auto mails = sink.WaitForMails(1, std::chrono::seconds(5));
  ASSERT_EQ(mails.size(), 1u);
  const auto& mail = mails[0];
  EXPECT_EQ(mail.Recipients(), (std::vector<std::string>{"a@x.org", "b@y.org"}));
  EXPECT_EQ(mail.Envelope("from"), "dvr@example.com");
  // The job names no sender, so the default name DVR appears.
  EXPECT_EQ(mail.Header("From"), "DVR <dvr@example.com>");
  // With no separate name given, each address serves as its own display name and is quoted for its
  // "@".
  EXPECT_EQ(mail.Header("To"), "\"a@x.org\" <a@x.org>, \"b@y.org\" <b@y.org>");
  EXPECT_EQ(mail.Header("Subject"), "Motion on camera 1");
  EXPECT_EQ(mail.Header("X-Mailer"), "CSMTPConnection v1.3");
  EXPECT_FALSE(mail.Header("Date").empty());
  EXPECT_EQ(mail.headers.count("Bcc"), 0u);
  // Python's parser returns LF line ends; the dots and the "=" must be back as they were written.
  EXPECT_EQ(mail.body, "Camera 1\n.\n..two dots\nend = ok");
  ASSERT_EQ(mail.attachments.size(), 1u);
  // The attachment carries the file's name alone, without the folders of this machine.
  EXPECT_EQ(mail.attachments.begin()->first, snapshot.filename().string());
  EXPECT_EQ(mail.attachments.begin()->second, picture);
  EXPECT_FALSE(fs::exists(snapshot)) << "a sent attachment is deleted";
}

TEST_F(MailServiceRun, OnlySnapshotsOfTheSystemFolderAreAttachedAndDeleted) {
  SmtpSink sink(temp_.path() / "sink");
  const fs::path elsewhere = temp_.path() / "precious.txt";
  std::ofstream(elsewhere) << "keep me";
  fs::create_directories(temp_.path() / "temp");
  // The link lies in the right folder but its target does not, so comparing the path's text alone
  // would let it through.
  const fs::path link = temp_.path() / "temp" / "link.jpg";
  fs::create_symlink(elsewhere, link);
  for (const fs::path& path : {elsewhere, link}) {
    JobFields job;
    job.attach = true;
    job.path = path.string();
    Queue(job);
  }
  // One batch carries both jobs; a rejected file costs the attachment, not the mail.
  RunBatch(sink.port());
  const auto mails = sink.WaitForMails(2, std::chrono::seconds(5));
  ASSERT_EQ(mails.size(), 2u) << "mailed without the file";
  for (const auto& mail : mails) EXPECT_TRUE(mail.attachments.empty());
  EXPECT_TRUE(fs::exists(elsewhere));
  // is_symlink looks at the link itself, so this shows that the link was not removed either.
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(MailServiceRun, FiveJobsGoOverOneConnectionAndTheSixthTwentySecondsLater) {
  SmtpSink sink(temp_.path() / "sink");
  for (int i = 0; i < 6; ++i) {
    JobFields job;
    job.subject = "job " + std::to_string(i + 1);
    Queue(job);
  }
  SmtpOptions options;
  options.port = sink.port();
  // Filled on the worker's thread and read on this one, hence the lock around each use.
  std::vector<uint64_t> connects;
  std::mutex lock;
  CMailService service(queue_, resolver_, clock_, [&] {
    std::lock_guard guard(lock);
    connects.push_back(clock_.NowMs());
    return std::make_unique<CSMTPConnection>(options);
  });
  std::atomic<bool> stop{false};
  // Run is used instead of RunBatch because the sixth job needs a second batch, and Run returns
  // only after stop is set.
  std::thread worker([&] { service.Run(stop); });
  const auto mails = sink.WaitForMails(6, std::chrono::seconds(10));
  // The worker is stopped and joined before the first ASSERT: a failed ASSERT leaves the function,
  // and destroying a thread that is still joinable ends the whole program.
  stop = true;
  worker.join();
  ASSERT_EQ(mails.size(), 6u);
  // "peer" identifies the client's end of the connection, so equal values mean one shared
  // connection.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(mails[i].Envelope("peer"), mails[0].Envelope("peer")) << i;
  EXPECT_NE(mails[5].Envelope("peer"), mails[0].Envelope("peer"));
  EXPECT_EQ(mails[5].Header("Subject"), "job 6");
  std::lock_guard guard(lock);
  ASSERT_GE(connects.size(), 2u);
  // Times are from the fake clock. The gap must be at least kBatchGapMs, with up to a second more
  // allowed for the service's own sleep steps.
  EXPECT_GE(connects[1] - connects[0], CMailService::kBatchGapMs);
  EXPECT_LT(connects[1] - connects[0], CMailService::kBatchGapMs + 1000);
}

TEST_F(MailServiceRun, AJobForAnotherAccountGetsAConnectionOfItsOwn) {
  SmtpSink sink(temp_.path() / "sink", {"camera", "pw", true, {}, {}});
  JobFields first;
  first.mode = 3;
  first.user = "camera";
  first.password = "pw";
  JobFields second = first;
  // Only the account differs; server and mode stay the same, so a new connection can only be due
  // to the login.
  second.user = "intruder";
  second.password = "wrong";
  JobFields third = first;
  for (const JobFields& job : {first, second, third}) Queue(job);
  SmtpOptions options;
  options.plainAuthWithoutTls = true;
  const auto connects = RunBatch(sink.port(), options);
  const auto mails = sink.WaitForMails(2, std::chrono::seconds(5));
  ASSERT_EQ(mails.size(), 2u) << "the second account's login fails; the first's jobs go";
  for (const auto& mail : mails) EXPECT_EQ(mail.Envelope("auth"), "camera");
  // The third job has the first one's account yet a different peer: the connection was given up
  // when the second account came between them.
  EXPECT_NE(mails[0].Envelope("peer"), mails[1].Envelope("peer"));
}

}  // namespace
}  // namespace notifier
