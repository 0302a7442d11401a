// The Notifier program: the intake takes whole jobs of the two kinds from
// the live endpoint "DVR" only; the built program mails such a job through
// a local SMTP server, ignores the same job from another program
// (winmsg), and ends on WM_CLOSE; a second copy ends at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "common/config/config_file.h"
#include "common/records/program_records.h"
#include "notifier/job_intake.h"
#include "notifier/tests/mail_job_record.h"
#include "notifier/tests/smtp_sink.h"
#include "platform/win/process.h"
#include "platform/win/tests/temp_root.h"
#include "platform/win/winmsg.h"

namespace notifier {
namespace {

namespace fs = std::filesystem;
using dvr::records::tagMAIL_NOTICE;
using dvr::records::tagPHONE_NOTICE;

// The folder of the built programs; DVR_TEST_BIN must be set before a test that starts one of them
// runs.
fs::path Bin() { return fs::path(std::getenv("DVR_TEST_BIN")); }

// Builds the message in memory without sending it. The data is all zero bytes, so only its size,
// dwData and the sender differ between cases, and the sender's pid is this process, which also
// owns the "DVR" endpoint in the tests.
win::Message CopyData(uint32_t dwData, size_t size, const std::string& sender = "DVR") {
  win::Message m;
  m.message = win::WM_COPYDATA;
  m.dwData = dwData;
  m.data.resize(size);
  m.sender = sender;
  m.senderPid = ::getpid();
  return m;
}

TEST(NotifierIntake, OnlyWholeJobsFromTheRecorderAreQueued) {
  TempRoot root("notifier-intake");
  // Must stay alive for the whole test: the intake accepts a job only while "DVR" is a live
  // endpoint, and here this process is its owner.
  win::Endpoint recorder("DVR", [](const win::Message&) { return win::LRESULT{0}; });
  ASSERT_TRUE(recorder.IsValid());
  struct Case {
    const char* what;
    win::Message message;
    bool phone, mail;
  };
  win::Message forged = CopyData(1, sizeof(tagMAIL_NOTICE));
  // The right name with a pid that does not own the endpoint, so the name alone must not be
  // enough.
  forged.senderPid = ::getpid() + 1;
  // dwData chooses the kind and the size must then fit that kind exactly. A phone record is 364
  // bytes, so 363 is refused, and so is a mail record's size under dwData 0.
  const Case cases[] = {
      {"a phone job", CopyData(0, sizeof(tagPHONE_NOTICE)), true, false},
      {"a mail job", CopyData(1, sizeof(tagMAIL_NOTICE)), false, true},
      {"363 bytes", CopyData(0, sizeof(tagPHONE_NOTICE) - 1), false, false},
      {"a mail's size as a phone job", CopyData(0, sizeof(tagMAIL_NOTICE)), false, false},
      {"dwData 2", CopyData(2, sizeof(tagPHONE_NOTICE)), false, false},
      {"from another window", CopyData(1, sizeof(tagMAIL_NOTICE), "Collector"), false, false},
      {"DVR's name from another process", forged, false, false},
  };
  for (const Case& c : cases) {
    // A new intake for each case keeps its queues free of earlier jobs. Both queues are popped
    // below, so a job put in the wrong one is noticed too.
    CJobIntake intake;
    EXPECT_EQ(intake.Take(c.message) == CJobIntake::Result::Queued, c.phone || c.mail) << c.what;
    std::vector<std::byte> slot(sizeof(tagMAIL_NOTICE));
    EXPECT_EQ(intake.phoneQueue().Pop(slot.data()) != 0, c.phone) << c.what;
    EXPECT_EQ(intake.mailQueue().Pop(slot.data()) != 0, c.mail) << c.what;
  }
  CJobIntake intake;
  // Nothing is popped here, so exactly kQueueSlots jobs fit and the next one reports QueueFull
  // instead of replacing an older job.
  for (uint32_t i = 0; i < CJobIntake::kQueueSlots; ++i)
    ASSERT_EQ(intake.Take(CopyData(0, sizeof(tagPHONE_NOTICE))), CJobIntake::Result::Queued) << i;
  EXPECT_EQ(intake.Take(CopyData(0, sizeof(tagPHONE_NOTICE))), CJobIntake::Result::QueueFull);
}

TEST(NotifierProgram, MailsTheRecordersJobAndIgnoresAnotherProgramsCopy) {
  TempRoot root("notifier-program");
  testing::SmtpSink sink(root.path() / "sink");
  fs::create_directories(root.path() / "windows");
  const dvr::config::ConfigFile settings;
  // The sink picks its own port, so it has to run before this line, and the setting has to be
  // written before the Notifier starts.
  ASSERT_TRUE(settings.WriteInt("Notifier", "SMTPPort", sink.port()));

  const auto pid = win::StartProcess(std::vector<std::string>{(Bin() / "Notifier").string()});
  ASSERT_TRUE(pid);
  // Waits at most 200 * 25 ms = 5 s for the window to appear, which shows that the program is
  // ready for messages.
  for (int i = 0; i < 200 && !win::FindWindow("Notifier"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(win::FindWindow("Notifier"));
  const std::string second = (Bin() / "Notifier").string() + " 2>/dev/null";
  // std::system waits for the second copy to end, so a copy that kept running would hang the test
  // here.
  const int secondStatus = std::system(second.c_str());
  EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 1) << "one copy a system folder";

  testing::JobFields forgedFields;
  forgedFields.subject = "forged";
  const tagMAIL_NOTICE forged = testing::MailRecord(forgedFields);
  const fs::path jobFile = root.path() / "job.bin";
  std::ofstream(jobFile, std::ios::binary).write(reinterpret_cast<const char*>(&forged), sizeof forged);
  // The 1 is the dwData of a mail job, and the file holds a whole record. Size and kind are
  // therefore right, and only the sender is wrong.
  const std::string winmsg = (Bin() / "winmsg").string() + " copydata Notifier 1 --file '" +
                             jobFile.string() + "' >/dev/null 2>&1";
  // Status 0 shows only that winmsg did its work; that the job was ignored is proved by the mails
  // counted below.
  EXPECT_EQ(std::system(winmsg.c_str()), 0);

  // Opened only after the forged copy was sent, so that this process now owns the name "DVR" for
  // the real job.
  win::Endpoint recorder("DVR", [](const win::Message&) { return win::LRESULT{0}; });
  ASSERT_TRUE(recorder.IsValid());
  testing::JobFields fields;
  fields.subject = "from the recorder";
  const tagMAIL_NOTICE job = testing::MailRecord(fields);
  EXPECT_TRUE(win::SendCopyData("Notifier", dvr::records::to_notifier::CDS_MAIL_NOTICE,
                                win::RecordBytes(job))
                  .ok());
  const auto mails = sink.WaitForMails(1, std::chrono::seconds(10));
  ASSERT_EQ(mails.size(), 1u);
  // Mails come back in order of arrival, so a forged job mailed first would show its own subject
  // here.
  EXPECT_EQ(mails[0].Header("Subject"), "from the recorder");

  EXPECT_TRUE(win::PostMessage("Notifier", win::WM_CLOSE, 0, 0).ok());
  int status = -1;
  // waitpid gives 0 while the child still runs, so this waits at most 400 * 25 ms = 10 s. If the
  // child never ends, status stays -1, which WIFEXITED does not take for a normal exit.
  for (int i = 0; i < 400 && ::waitpid(*pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_TRUE(WIFEXITED(status)) << "Notifier ends on WM_CLOSE";
  // Counted again after the program has ended, so a forged job mailed late would be seen as a
  // second mail.
  EXPECT_EQ(sink.Mails().size(), 1u);
}

}  // namespace
}  // namespace notifier
