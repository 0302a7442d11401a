// Phone jobs on the simulated line: which numbers are dialled, a busy
// number that does not end the service, the set-up failures, what the
// answered call plays, and the voice-file loader's step codes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/config/config_file.h"
#include "notifier/phone_service.h"
#include "notifier/voice_file.h"
#include "platform/win/tests/temp_root.h"

namespace notifier {
namespace {

namespace fs = std::filesystem;

// Appends the lowest byte first, as RIFF fields need: 8000 (0x1F40) in 4 bytes becomes 40 1F 00
// 00.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A WAVE file: its format fields and its data; `withData` false leaves the
// data chunk out.
std::string Wave(int tag, int channels, int rate, int bits, const std::string& data,
                 bool withData = true) {
  // The form type "WAVE" is part of the body because the RIFF size counts it. With 800 data bytes
  // the body is 4 + 24 + 8 + 800 = 836 bytes, and the whole file 844.
  std::string body = "WAVEfmt ";
  PutLe(body, 16, 4);
  PutLe(body, static_cast<uint32_t>(tag), 2);
  PutLe(body, static_cast<uint32_t>(channels), 2);
  PutLe(body, static_cast<uint32_t>(rate), 4);
  // Bytes per second: 8000 for 8000 Hz mono 8-bit, 16000 for 16-bit. The field two lines below is
  // the size of one frame, 1 or 2 bytes.
  PutLe(body, static_cast<uint32_t>(rate * channels * bits / 8), 4);
  PutLe(body, static_cast<uint32_t>(channels * bits / 8), 2);
  PutLe(body, static_cast<uint32_t>(bits), 2);
  if (withData) {
    body += "data";
    PutLe(body, static_cast<uint32_t>(data.size()), 4);
    body += data;
  }
  std::string file = "RIFF";
  PutLe(file, static_cast<uint32_t>(body.size()), 4);
  return file + body;
}

// A file that does not exist gives an empty string, so a missing log shows up as a failed
// expectation.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(VoiceFile, TheLoaderTakesMonoPcmUpToNineThousandSamples) {
  TempRoot root("notifier-voice");
  // 0x80 is the middle value of unsigned 8-bit PCM, that is, silence.
  const std::string samples(800, '\x80');
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  };
  // The loader stops at the first check that fails, so each bad file is sound up to the part under
  // test: the case without a data chunk has a valid format, or it would end with -7 and not reach
  // -9.
  const Case cases[] = {
      {"8000 Hz mono 8-bit", Wave(1, 1, 8000, 8, samples), 1},
      {"8000 Hz mono 16-bit", Wave(1, 1, 8000, 16, samples), 1},
      {"11025 Hz", Wave(1, 1, 11025, 8, samples), -7},
      {"stereo", Wave(1, 2, 8000, 8, samples), -7},
      {"compressed", Wave(17, 1, 8000, 4, samples), -7},
      {"no data chunk", Wave(1, 1, 8000, 8, samples, false), -9},
      {"an empty data chunk", Wave(1, 1, 8000, 8, ""), -10},
      {"not RIFF", "RIFX" + std::string(40, '\0'), -2},
  };
  for (const Case& c : cases) {
    const fs::path file = root.path() / "voice.wav";
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the loader opens it; trunc removes the previous case.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    VoiceSound sound;
    EXPECT_EQ(LoadVoiceFile(file.string(), sound), c.result) << c.what;
  }
  VoiceSound sound;
  EXPECT_EQ(LoadVoiceFile((root.path() / "missing.wav").string(), sound), -1);
}

// Runs single jobs through a CPhoneService on the simulated line. A test writes simline.ini with
// Line, calls RunJob, then compares the line's own calls.log with the messages the service
// reported in lines_.
class PhoneRun : public ::testing::Test {
 protected:
  // Leaves simline.ini unwritten on purpose: a test that has not called Line yet has no back-end.
  void SetUp() override {
    fs::create_directories(root_.path() / "line");
    voice_ = root_.path() / "voice.wav";
    std::string samples;
    // A ramp from 0 to 255, over and over, so played sound that is shifted or cut differs from the
    // original. 2000 samples at 8000 Hz last 0.25 s.
    for (int i = 0; i < 2000; ++i) samples += static_cast<char>(i & 0xFF);  // 0.25 s
    samples_ = samples;
    std::ofstream(voice_, std::ios::binary) << Wave(1, 1, 8000, 8, samples_);
  }
  // Replaces the whole file, so settings from an earlier call in the same test are gone.
  void Line(const std::string& ini) { std::ofstream(root_.path() / "line" / "simline.ini") << ini; }
  // The position in `numbers` is the position in the record, and an empty string leaves that
  // number blank. There must be no more numbers than the record has places.
  dvr::records::tagPHONE_NOTICE Job(std::vector<std::string> numbers, int playSeconds = 1) {
    dvr::records::tagPHONE_NOTICE job{};
    for (size_t i = 0; i < numbers.size(); ++i) dvr::config::CopyField(job.phone[i], numbers[i]);
    dvr::config::CopyField(job.waveFile, voice_.string());
    job.playTime = playSeconds;
    return job;
  }
  // The service is new for each job, but the dialer and lines_ are shared, so messages of several
  // runs in one test add up.
  bool RunJob(const dvr::records::tagPHONE_NOTICE& job) {
    CPhoneService service(queue_, dialer_, clock_, [this](const std::string& l) { lines_.push_back(l); });
    const std::atomic<bool> stop{false};
    return service.RunJob(job, stop);
  }
  std::string CallLog() { return ReadAll(root_.path() / "line" / "calls.log"); }

  TempRoot root_{"notifier-phone"};
  fs::path voice_;
  std::string samples_;
  // Needed only to construct the service: RunJob is handed its job directly and nothing is pushed
  // here.
  dvr::CRingQueue queue_{100, sizeof(dvr::records::tagPHONE_NOTICE)};
  CPhoneDialer dialer_{line::OpenLineSystem, DialerTiming{std::chrono::milliseconds(1500),
                                                          std::chrono::milliseconds(100)}};
  CSteadyServiceClock clock_;
  std::vector<std::string> lines_;
};

TEST_F(PhoneRun, OnlyTheSecondNumberIsDialledAndTheAnsweredCallPlaysTheVoice) {
  Line("[Line]\nAnswerMs=200\n[Numbers]\nDefault=answer\n");
  EXPECT_TRUE(RunJob(Job({"", "5550102", ""})));
  const std::string log = CallLog();
  EXPECT_NE(log.find("dial 5550102"), std::string::npos) << log;
  EXPECT_NE(log.find("answered 5550102"), std::string::npos) << log;
  // Searches on from just behind the first "dial"; finding another would mean a second call.
  EXPECT_EQ(log.find("dial", log.find("dial") + 1), std::string::npos) << "one call only\n" << log;
  // The file is numbered by call, not by place in the job: the second number is the first call
  // made.
  const std::string wav = ReadAll(root_.path() / "line" / "call1-5550102.wav");
  ASSERT_GT(wav.size(), 44u);
  const std::string played = wav.substr(44);
  // 4 * 2000 samples are the 8000 bytes that fill 1 s at 8000 Hz. The remainder of 0 below means
  // that the voice is played in whole repeats, not cut off in the middle.
  ASSERT_GE(played.size(), 4 * samples_.size()) << "repeated for the play time of 1 s";
  EXPECT_EQ(played.size() % samples_.size(), 0u);
  EXPECT_EQ(played.substr(0, samples_.size()), samples_);
  EXPECT_EQ(lines_, std::vector<std::string>{"call to number 2 made"});
}

TEST_F(PhoneRun, ABusyOrSilentNumberIsLoggedAndTheNextCalled) {
  Line("[Line]\nAnswerMs=100\n[Numbers]\n111=busy\n222=none\n333=answer\n");
  // The result is true although two numbers failed: a number that does not answer is no reason to
  // stop the service.
  EXPECT_TRUE(RunJob(Job({"111", "222", "333"})));
  const std::string log = CallLog();
  for (const char* line : {"dial 111", "busy 111", "dial 222", "no answer 222", "dial 333",
                           "answered 333", "hung up 333"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(lines_, (std::vector<std::string>{"call to number 1: busy or no answer",
                                              "call to number 2: busy or no answer",
                                              "call to number 3 made"}));
}

TEST_F(PhoneRun, ALineThatCannotBeSetUpStopsTheServiceAndKeepsTheJob) {
  // False tells that the service cannot go on, unlike a busy number, which leaves the result true.
  EXPECT_FALSE(RunJob(Job({"5550100"}))) << "no back-end";
  EXPECT_EQ(dialer_.MakeCall("5550100", voice_.string(), 1), -2);
  Line("[Line]\nDevices=0\n");
  EXPECT_FALSE(RunJob(Job({"5550100"}))) << "no line that carries voice";
  EXPECT_EQ(dialer_.MakeCall("5550100", voice_.string(), 1), -4);
  Line("[Line]\nDevices=1\n");
  // With a line present, a play time of 0 is what fails.
  EXPECT_EQ(dialer_.MakeCall("5550100", voice_.string(), 0), -6);
  // Only the two RunJob calls report here; the direct MakeCall calls return their code without
  // passing through the service.
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "phone stopped: the telephone line layer is not available",
                        "phone stopped: no line that carries voice and makes calls"}));
}

TEST_F(PhoneRun, AVoiceFileThatCannotPlayEndsTheCallAfterTheAnswer) {
  Line("[Line]\nAnswerMs=100\n");
  // Replaces the good file from SetUp with one at 11025 Hz, which the loader refuses with -7. That
  // code appears in the messages, and the second number is still called.
  std::ofstream(voice_, std::ios::binary | std::ios::trunc) << Wave(1, 1, 11025, 8, samples_);
  EXPECT_TRUE(RunJob(Job({"5550100", "5550101"})));
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "call to number 1: the voice file cannot be played (-7)",
                        "call to number 2: the voice file cannot be played (-7)"}));
}

}  // namespace
}  // namespace notifier
