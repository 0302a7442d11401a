// Camera 1's motion on the simulated board, with e-mail and phone actions,
// carried out by the real Notifier: one mail reaches a local SMTP server
// with a JPEG of camera 1's picture at its size, the snapshot is gone
// afterwards, and the simulated line's call plays the voice file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>

#include <fstream>
#include <sstream>

#include "common/config/config_file.h"
#include "notifier/tests/smtp_sink.h"
#include "platform/win/process.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using testing::PumpUntil;
using testing::SimControl;
using testing::TestBin;

// 0.25 s of 8 kHz 8-bit mono PCM, a ramp.
std::string VoiceSamples() {
  std::string samples;
  // The ramp starts again every 256 samples, and 2000 samples at 8000 a second make the 0.25 s.
  // Neighbouring bytes differ, so a shifted playback would not match.
  for (int i = 0; i < 2000; ++i) samples += static_cast<char>(i & 0xFF);
  return samples;
}

void WriteVoice(const fs::path& file, const std::string& samples) {
  // Writes the low n bytes of v, lowest first, whatever the byte order of the host: 2036 is 0x07F4
  // and becomes F4 07 00 00.
  auto le = [](std::string& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string wav = "RIFF";
  // The RIFF size counts what follows this field: 36 more header bytes and the samples, 36 + 2000
  // = 2036.
  le(wav, 36 + static_cast<uint32_t>(samples.size()), 4);
  wav += "WAVEfmt ";
  // The fields must keep this order: format length 16, PCM, one channel, 8000 samples and 8000
  // bytes a second, then one byte per frame and 8 bits per sample.
  le(wav, 16, 4), le(wav, 1, 2), le(wav, 1, 2), le(wav, 8000, 4), le(wav, 8000, 4);
  le(wav, 1, 2), le(wav, 8, 2);
  wav += "data";
  le(wav, static_cast<uint32_t>(samples.size()), 4);
  // The stream is a temporary, so the file is closed and complete when the function returns.
  std::ofstream(file, std::ios::binary) << wav << samples;
}

class RecorderWithNotifier : public testing::RecorderTest {};

TEST_F(RecorderWithNotifier, MotionMailsCameraOnesPictureAndCallsWithTheVoiceFile) {
  Prepare(4);
  notifier::testing::SmtpSink sink(root_ / "sink");
  const std::string samples = VoiceSamples();
  WriteVoice(root_ / "voice.wav", samples);
  fs::create_directories(root_ / "line");
  std::ofstream(root_ / "line" / "simline.ini") << "[Line]\nAnswerMs=200\n";

  // The settings are written before the Notifier and the recorder start, so both find them at
  // start-up.
  const dvr::config::ConfigFile file;
  // The sink's own port goes into the settings, which leads the mail to this local server.
  file.WriteInt("Notifier", "SMTPPort", sink.port());
  file.WriteInt("System", "UseEmail", 1);
  file.WriteInt("System", "SendMode", 1);
  file.WriteString("System", "SMTPServer", "127.0.0.1");
  file.WriteString("System", "ToAddressEx", "guard@example.com");
  file.WriteString("System", "FromAddressEx", "dvr@example.com");
  // Each weekday gets the same schedule, so the outcome does not depend on the day the test runs.
  for (int day = 0; day < 7; ++day)
    file.WriteString("Camera1", "ScheduleDay" + std::to_string(day),
                     "6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6");
  file.WriteInt("Camera1", "MD_Compare", 0);
  file.WriteInt("Camera1", "MD_Count", 1);
  // The watched area is the same 176 by 120 rectangle that the simulated motion fills below.
  file.WriteString("Camera1", "MD_POS1", "0,0,176,120");
  file.WriteInt("Camera1", "MD_Percent", 2);
  file.WriteInt("Camera1", "MD_CheckInterval", 5000);
  file.WriteInt("Camera1", "Motion_Event", 1);
  file.WriteInt("EVENT_MOTION1", "UseEmail", 1);
  file.WriteInt("EVENT_MOTION1", "AttachImage", 1);
  // The long interval keeps motion that lasts a while down to one mail, which the final count
  // relies on.
  file.WriteInt("EVENT_MOTION1", "SendInterval", 60000);
  file.WriteString("EVENT_MOTION1", "Subject", "Motion on $$0");
  file.WriteInt("EVENT_MOTION1", "UsePhone", 1);
  file.WriteString("EVENT_MOTION1", "Phone1", "5550100");
  file.WriteString("EVENT_MOTION1", "WaveFile", (root_ / "voice.wav").string());
  file.WriteInt("EVENT_MOTION1", "PlayTime", 1);
  file.WriteInt("EVENT_MOTION1", "DialInterval", 60000);

  const auto notifier = win::StartProcess(std::vector<std::string>{(TestBin() / "Notifier").string()});
  ASSERT_TRUE(notifier);
  // The Notifier's window must be up before the recorder starts, so that the recorder finds this
  // one running.
  ASSERT_TRUE(PumpUntil([] { return win::FindWindow("Notifier"); }, 5000));
  CRecorderDlg dialog(0, TestBin());
  dialog.core().engine().siblings().SetFolder(TestBin());  // where Notifier is
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  std::vector<uint8_t> rgb;
  int width = 0, height = 0, flag = 0;
  // Motion is raised only once camera 1 delivers pictures. The width and height decoded here are
  // kept as the measure for the mailed JPEG.
  ASSERT_TRUE(PumpUntil([&] {
    return core.running() &&
           core.channelAt(0)->recorder().DecodeLivePicture(&rgb, &width, &height, &flag) > 0;
  }, 8000));

  ASSERT_EQ(SimControl("motion 1 0 0 176 120").substr(0, 2), "OK");
  std::vector<notifier::testing::ReceivedMail> mails;
  // The condition stores each fetched list in mails, so once the wait succeeds the list is filled
  // and front() is valid.
  ASSERT_TRUE(PumpUntil([&] { return !(mails = sink.Mails()).empty(); }, 10000))
      << testing::RunTool("dvrlog", "'C:\\RecorderLog.dat'");
  ASSERT_EQ(SimControl("motion 1 off").substr(0, 2), "OK");
  const auto& mail = mails.front();
  EXPECT_EQ(mail.Header("Subject"), "Motion on 1");
  EXPECT_EQ(mail.Recipients(), std::vector<std::string>{"guard@example.com"});
  ASSERT_EQ(mail.attachments.size(), 1u);
  // The attachment's name is also the snapshot's file name in the temp folder, which the deletion
  // check below uses.
  const auto& [name, jpeg] = *mail.attachments.begin();
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()),
                                   static_cast<int>(jpeg.size()), "JPG"));
  EXPECT_EQ(picture.width(), width);
  EXPECT_EQ(picture.height(), height);
  // The server has the mail before the notifier has its answer and deletes the snapshot.
  EXPECT_TRUE(PumpUntil([&] { return !fs::exists(root_ / "temp" / name); }, 5000))
      << "the snapshot is deleted after the send";

  // The call: answered after 200 ms, 10 s of pause, 1 s of the voice file.
  const fs::path wav = root_ / "line" / "call1-5550100.wav";
  // The call takes about 0.2 + 10 + 1 = 11.2 s, so the wait allows 20.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(wav); }, 20000));
  std::ifstream in(wav, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The samples begin after 44 header bytes: 12 for RIFF, 24 for the format and 8 for the data
  // chunk's head.
  const std::string played = bytes.str().substr(44);
  // One second is played but the voice file lasts a quarter of that, so the recording may be
  // longer and only its first 2000 bytes are compared.
  ASSERT_GE(played.size(), samples.size());
  EXPECT_EQ(played.substr(0, samples.size()), samples);

  win::PostMessage("Notifier", win::WM_CLOSE, 0, 0);
  EXPECT_TRUE(win::WaitForProcess(*notifier, 5000));
  dialog.ExitAndClose(0);
  // The count is taken after both programs have been closed, so a second mail sent late would show
  // up too.
  EXPECT_EQ(sink.Mails().size(), 1u);
}

}  // namespace
}  // namespace recorder
