// The phone and e-mail jobs of camera 1's motion reach a stand-in Notifier
// that the recorder starts from its program folder: 364-byte phone jobs,
// 1,092-byte mail jobs whose path names an owner-only JPEG of the camera's
// picture, a file per event; a "Notifier" window of another program file
// gets nothing. A popup request starts a stand-in WallDisplay with its
// command line; the running one gets only the 16-byte record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include <cstring>
#include <ctime>
#include <optional>
#include <fstream>
#include <set>
#include <vector>

#include "common/config/config_file.h"
#include "common/records/program_records.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using namespace dvr::records;
using testing::PumpUntil;
using testing::TestBin;

namespace fs = std::filesystem;

// The stream is read as char and then copied, because the stream iterator delivers char and not
// std::byte. A file that cannot be opened gives an empty result.
std::vector<std::byte> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> out(bytes.size());
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

// The whole records the stand-in at `program` kept, with their dwData.
std::vector<std::pair<int, std::vector<std::byte>>> Records(const fs::path& program) {
  std::vector<std::pair<int, std::vector<std::byte>>> records;
  // Records are numbered from 1 without gaps, and the dwData is found by trying 0 to 39 in the
  // file name. The first number with no file ends the list, so with 1 and 2 present and 3 absent,
  // two records are returned.
  for (int n = 1;; ++n) {
    bool found = false;
    for (int dwData = 0; dwData < 40 && !found; ++dwData) {
      const fs::path file = program.string() + ".record-" + std::to_string(n) + "-" + std::to_string(dwData);
      if (!fs::exists(file)) continue;
      records.emplace_back(dwData, ReadAll(file));
      found = true;
    }
    if (!found) return records;
  }
}

class RecorderNotifierJobs : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
    const dvr::config::ConfigFile file;
    file.WriteInt("System", "UseEmail", 1);
    file.WriteString("System", "SMTPServer", "mail.example");
    file.WriteString("System", "ToAddressEx", "guard@example");
    file.WriteInt("Camera1", "Motion_Event", 1);
    file.WriteInt("EVENT_MOTION1", "UsePhone", 1);
    file.WriteString("EVENT_MOTION1", "Phone1", "5550100");
    // An interval of 0 lets two events in the same second each bring their own jobs; the mail's
    // SendInterval is 0 for the same reason.
    file.WriteInt("EVENT_MOTION1", "DialInterval", 0);
    file.WriteInt("EVENT_MOTION1", "UseEmail", 1);
    file.WriteInt("EVENT_MOTION1", "AttachImage", 1);
    file.WriteInt("EVENT_MOTION1", "SendInterval", 0);
    file.WriteString("EVENT_MOTION1", "Subject", "Motion on $$0");
    programs_ = root_ / "programs";
    fs::create_directories(programs_);
    for (const char* name : {"Notifier", "WallDisplay"})
      fs::copy_file(win::ProgramFolder() / "sibling_standin", programs_ / name);
  }
  void StartRecorder(CRecorderDlg& dialog) {
    dialog.core().engine().siblings().SetFolder(programs_);
    ASSERT_TRUE(dialog.StartUp());
    dialog.show();
    ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
    // The camera shows pictures before its snapshots are asked for.
    std::vector<uint8_t> rgb;
    // The size of the live picture stays in width_ and height_, against which the snapshots are
    // measured later.
    ASSERT_TRUE(PumpUntil([&] {
      return dialog.core().channelAt(0)->recorder().DecodeLivePicture(&rgb, &width_, &height_, &flag_) > 0;
    }, 5000));
  }
  // Camera 1 is bit 0 of the mask. The time has whole seconds, so two calls in a row usually carry
  // the same value, and the snapshot names cannot rest on it alone.
  static void Motion(CRecorderCore& core) {
    events::tagALARM_EVENT e;
    e.kind = dvr::config::EK_MOTION;
    e.cameraMask = 1;
    e.state = 1;
    e.act = 1;
    e.time = static_cast<uint32_t>(std::time(nullptr));
    core.PostEvent(e);
  }
  fs::path programs_;
  int width_ = 0, height_ = 0, flag_ = 0;
};

TEST_F(RecorderNotifierJobs, MotionSendsPhoneAndMailJobsWithASnapshotEach) {
  CRecorderDlg dialog(0, TestBin());
  StartRecorder(dialog);
  CRecorderCore& core = dialog.core();
  Motion(core);  // starts the notifier; this event's jobs may find no window yet
  const fs::path notifier = programs_ / "Notifier";
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(notifier.string() + ".args"); }, 5000));
  ASSERT_TRUE(PumpUntil([&] { return win::FindWindow("Notifier"); }, 3000));
  // The first event's jobs may or may not have arrived, so the count starts from what is there.
  // Two further events with a phone and a mail job each make the 4 awaited below.
  const size_t before = Records(notifier).size();
  Motion(core);
  Motion(core);  // the same second
  ASSERT_TRUE(PumpUntil([&] { return Records(notifier).size() >= before + 4; }, 5000));

  size_t phones = 0, mails = 0;
  std::set<std::string> paths;
  for (const auto& [dwData, bytes] : Records(notifier)) {
    if (dwData == to_notifier::CDS_PHONE_NOTICE) {
      ASSERT_EQ(bytes.size(), sizeof(tagPHONE_NOTICE));
      tagPHONE_NOTICE phone;
      std::memcpy(&phone, bytes.data(), sizeof phone);
      EXPECT_STREQ(phone.phone[0], "5550100");
      ++phones;
      continue;
    }
    // Whatever is not a phone job must be a mail job; a record of another kind fails here.
    ASSERT_EQ(dwData, to_notifier::CDS_MAIL_NOTICE);
    ASSERT_EQ(bytes.size(), 1092u);
    tagMAIL_NOTICE mail;
    std::memcpy(&mail, bytes.data(), sizeof mail);
    ++mails;
    EXPECT_STREQ(mail.account.smtpServer, "mail.example");
    EXPECT_STREQ(mail.mail.subject, "Motion on 1");
    EXPECT_EQ(mail.mail.attachImage, 1);
    // The length is bounded by the field, so a path that fills it without a closing zero is not
    // read past its end.
    const std::string path(mail.snapshotPath, strnlen(mail.snapshotPath, sizeof mail.snapshotPath));
    paths.insert(path);
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask 0077 picks the rights of group and others: mode 0600 gives 0, while 0644 would give
    // 044.
    EXPECT_EQ(info.st_mode & 0077, 0u) << "owner-only";
    const QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull()) << path;
    EXPECT_EQ(picture.width(), width_);
    EXPECT_EQ(picture.height(), height_);
  }
  // The loop also saw jobs of the first event, if they arrived, so two is the least and not the
  // exact number.
  EXPECT_GE(phones, 2u);
  EXPECT_GE(mails, 2u);
  // The set drops equal paths, so two mails naming the same file would give 1 against 2.
  EXPECT_EQ(paths.size(), mails) << "a file per event";
  win::PostMessage("Notifier", win::WM_CLOSE, 0, 0);
  dialog.ExitAndClose(0);
}

TEST_F(RecorderNotifierJobs, AWindowOfAnotherProgramGetsNoJob) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(win::ProgramFolder() / "sibling_standin", elsewhere / "Notifier");
  // The other program runs and owns the window before the recorder starts, so the recorder meets a
  // window of the right name whose program lies outside its folder.
  const std::optional<pid_t> other = win::StartProcess(std::vector<std::string>{(elsewhere / "Notifier").string()});
  ASSERT_TRUE(other);
  ASSERT_TRUE(PumpUntil([] { return win::FindWindow("Notifier"); }, 5000));
  CRecorderDlg dialog(0, TestBin());
  StartRecorder(dialog);
  Motion(dialog.core());
  Motion(dialog.core());
  // The condition never holds, so this pumps for the full 1.5 s and gives a wrongly sent job time
  // to arrive before the checks for nothing.
  PumpUntil([] { return false; }, 1500);
  EXPECT_TRUE(Records(elsewhere / "Notifier").empty());
  EXPECT_FALSE(fs::exists(programs_ / "Notifier.args")) << "a window was there: nothing started";
  win::PostMessage("Notifier", win::WM_CLOSE, 0, 0);
  win::WaitForProcess(*other, 3000);
  dialog.ExitAndClose(0);
}

TEST_F(RecorderNotifierJobs, APopupStartsTheWallDisplayWithItsCommandLine) {
  CRecorderDlg dialog(0, TestBin());
  StartRecorder(dialog);
  const fs::path wall = programs_ / "WallDisplay";
  // The first number is the camera; the second packs x into the low 16 bits and y into the high
  // ones, so 40 | (30 << 16) must come out as /x40 and /y30.
  ASSERT_TRUE(win::PostMessage("DVR", WM_POPUP_CAMERA, 1, 40 | (30 << 16)).ok());
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(wall.string() + ".args"); }, 5000));
  std::vector<std::string> lines;
  std::ifstream in(wall.string() + ".args");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The comparison below starts at begin() + 1 to skip the program's own line, which needs at
  // least one line to be there.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"/x40", "/y30", "/c1", "/g1"}));
  // The second request must find the display's window; sent earlier, it would not test the path
  // for a running display.
  ASSERT_TRUE(PumpUntil([] { return win::FindWindow("WallDisplay"); }, 3000));
  ASSERT_TRUE(win::PostMessage("DVR", WM_POPUP_CAMERA, 2, 5 | (6 << 16)).ok());
  // Returns the first record with dwData 2, or an empty vector while there is none, which the wait
  // below takes as not yet.
  auto popupOf2 = [&] {
    for (const auto& record : Records(wall))
      if (record.first == 2) return record.second;
    return std::vector<std::byte>{};
  };
  ASSERT_TRUE(PumpUntil([&] { return !popupOf2().empty(); }, 5000));
  const std::vector<std::byte> bytes = popupOf2();
  ASSERT_EQ(bytes.size(), sizeof(tagPOPUP_NOTICE));
  tagPOPUP_NOTICE popup;
  std::memcpy(&popup, bytes.data(), sizeof popup);
  EXPECT_EQ(popup.camera, 2);
  EXPECT_EQ(popup.kind, 1);
  // The position 5 | (6 << 16) is split again into x = 5 and y = 6 in the record.
  EXPECT_EQ(popup.x, 5);
  EXPECT_EQ(popup.y, 6);
  std::ifstream again(wall.string() + ".args");
  // Five line ends are the program's own line and the four options of the first request, so the
  // second popup added nothing to the file.
  EXPECT_EQ(std::count(std::istreambuf_iterator<char>(again), {}, '\n'), 5) << "started once";
  win::PostMessage("WallDisplay", win::WM_CLOSE, 0, 0);
  dialog.ExitAndClose(0);
}

}  // namespace
}  // namespace recorder
