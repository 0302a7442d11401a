// The recorder's sound end to end on the simulated board, with the wave
// outputs writing WAV files: live sound of camera 0, then camera 2; the
// board's sound as packets for a listening network server; a remote
// client's packet played exactly; hostile packets that leave it recording;
// a stopped server that slows nothing. And without a sound card: silent,
// recording on.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

#include "common/config/config_file.h"
#include "common/records/program_records.h"
#include "platform/audio/ima_adpcm.h"
#include "platform/win/systime.h"
#include "platform/win/winmsg.h"
#include "recorder/tests/program_run.h"
#include "recorder/tests/recorded_frames.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using dvr::records::tagAUDIO_PACKET;
using testing::PumpUntil;
using testing::TestBin;

void Wait(int ms) {
  PumpUntil([] { return false; }, ms);
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Rising zero crossings a second of 8 kHz 16-bit samples from byte `from`.
double Hertz(const std::vector<uint8_t>& bytes, size_t from) {
  int rising = 0;
  size_t samples = 0;
  int16_t last = 0;
  for (size_t at = from & ~size_t{1}; at + 1 < bytes.size(); at += 2, ++samples) {
    const auto s = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
    rising += samples > 0 && last < 0 && s >= 0;
    last = s;
  }
  return samples == 0 ? 0 : rising * 8000.0 / static_cast<double>(samples);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    out += pair;
  }
  return out;
}

std::vector<uint8_t> Unhex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<uint8_t> Packet(int codec, const std::vector<uint8_t>& payload, int encodedSize = -1) {
  tagAUDIO_PACKET h;
  h.codec = static_cast<uint8_t>(codec);
  h.encodedSize = static_cast<uint16_t>(encodedSize < 0 ? payload.size() + 4 : encodedSize);
  h.payloadLength = static_cast<uint16_t>(payload.size());
  h.playLength = static_cast<uint16_t>(payload.size() * 4 + 100);
  std::vector<uint8_t> out(sizeof h + payload.size());
  std::memcpy(out.data(), &h, sizeof h);
  std::copy(payload.begin(), payload.end(), out.begin() + sizeof h);
  return out;
}

// `winmsg listen RemoteGate` with a pipe to its standard input; what it
// printed is in its output file.
class Listener {
 public:
  explicit Listener(const fs::path& folder) : fifo_(folder / "listener.in"), out_(folder / "listener.out") {
    ::mkfifo(fifo_.c_str(), 0600);
    const std::string command = "exec '" + (TestBin() / "winmsg").string() +
                                "' listen RemoteGate < '" + fifo_.string() + "' > '" +
                                out_.string() + "'";
    process_ = std::make_unique<testing::RecorderProcess>("/bin/sh", folder / "listener.err",
                                                          std::vector<std::string>{"-c", command});
    fd_ = ::open(fifo_.c_str(), O_WRONLY);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
    process_->Signal(SIGCONT);
  }
  void Input(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void Signal(int signal) { process_->Signal(signal); }
  // The payloads of the WM_COPYDATA records it received; a last line it is
  // still writing (no line end yet) is left for the next look.
  std::vector<std::vector<uint8_t>> Records() const {
    std::vector<std::vector<uint8_t>> records;
    std::ifstream in(out_);
    for (std::string line; std::getline(in, line) && !in.eof();) {
      if (!line.starts_with("send 0x004A")) continue;
      const size_t data = line.find(" data=");
      if (line.find(" dwData=0 ") == std::string::npos || data == std::string::npos) continue;
      records.push_back(Unhex(line.substr(data + 6, line.find(' ', data + 6) - data - 6)));
    }
    return records;
  }

 private:
  fs::path fifo_, out_;
  std::unique_ptr<testing::RecorderProcess> process_;
  int fd_ = -1;
};

class RecorderSound : public testing::RecorderTest {
 protected:
  void PrepareSound(int cameras, bool network) {
    Prepare(cameras);
    const dvr::config::ConfigFile file;
    for (int camera = 1; camera <= cameras; ++camera)
      file.WriteInt("Camera" + std::to_string(camera), "UseSound", camera - 1);
    file.WriteInt("System", "SoundUse", 1);
    file.WriteInt("System", "RemoteNetUse", network ? 1 : 0);
  }
  static int Post(uint32_t message, int wParam, int lParam) {
    return recording_run::RunProgram(TestBin() / "winmsg",
                               {"post", "DVR", std::to_string(message), std::to_string(wParam),
                                std::to_string(lParam)})
        .status.value_or(-1);
  }
  void TearDown() override {
    ::setenv("DVR_AUDIO", "null", 1);  // as the test program started
    RecorderTest::TearDown();
  }
};

TEST_F(RecorderSound, LiveSoundRemoteListenersAndTalkBack) {
  PrepareSound(4, true);
  const fs::path sound = fs::path(std::getenv("DVR_ROOT")) / "sound";
  ::setenv("DVR_AUDIO", ("wav:" + sound.string()).c_str(), 1);
  Listener listener(std::getenv("DVR_ROOT"));
  ASSERT_TRUE(PumpUntil([] { return win::FindWindow("RemoteGate"); }, 5000));
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running() && core.savedFrames() > 30; }, 8000));

  // Live sound: camera 0's tone in the monitor's WAV file, then camera 2's.
  ASSERT_EQ(Post(dvr::records::WM_LIVE_SOUND, 0, 1), 0);
  const fs::path monitor = sound / "monitor-1.wav";
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(monitor) && fs::file_size(monitor) > 44 + 16000; }, 5000));
  EXPECT_TRUE(core.liveSoundOn());
  const recording_run::ProgramOutput probe = recording_run::RunProgram(
      "/usr/bin/ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels",
                           "-of", "default=nw=1", monitor.string()});
  EXPECT_EQ(probe.output, "codec_name=pcm_s16le\nsample_rate=8000\nchannels=1\n");
  EXPECT_NEAR(Hertz(ReadBytes(monitor), 44), 300, 5);
  ASSERT_EQ(Post(dvr::records::WM_LIVE_SOUND, 2, 1), 0);
  ASSERT_TRUE(PumpUntil([&] { return core.selectedCamera() == 2; }, 3000));
  const size_t switched = fs::file_size(monitor);
  Wait(1500);
  EXPECT_NEAR(Hertz(ReadBytes(monitor), switched + 4036), 400, 5);
  ASSERT_EQ(Post(dvr::records::WM_LIVE_SOUND, 2, 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return !core.liveSoundOn(); }, 3000));

  // Listen (code 6): camera 0's sound reaches the server as packets.
  ASSERT_EQ(Post(dvr::records::WM_CHANNEL_COMMAND, 0, 6), 0);
  ASSERT_TRUE(PumpUntil([&] { return listener.Records().size() >= 8; }, 5000));
  std::vector<int16_t> heard;
  for (const std::vector<uint8_t>& r : listener.Records()) {
    ASSERT_GT(r.size(), 12u);
    tagAUDIO_PACKET h;
    std::memcpy(&h, r.data(), sizeof h);
    EXPECT_EQ(r.size(), 12u + h.payloadLength);
    EXPECT_EQ(h.encodedSize, h.payloadLength + 4);
    EXPECT_EQ(h.sampleRate, 8000);
    EXPECT_EQ(h.codec, 6);
    EXPECT_EQ(h.channel, 0);
    std::vector<int16_t> pcm(audio::ImaSampleCount(h.payloadLength));
    ASSERT_GT(audio::DecodeImaBlocks({r.data() + 12, h.payloadLength}, pcm), 0);
    heard.insert(heard.end(), pcm.begin(), pcm.end());
  }
  std::vector<uint8_t> heardBytes(heard.size() * 2);
  std::memcpy(heardBytes.data(), heard.data(), heardBytes.size());
  EXPECT_NEAR(Hertz(heardBytes, 0), 300, 5);

  // Talk (code 7): the server's PCM packet plays exactly as sent.
  ASSERT_EQ(Post(dvr::records::WM_CHANNEL_COMMAND, 0, 7), 0);
  ASSERT_TRUE(PumpUntil([&] { return core.engine().audioMode() == 2; }, 3000));
  std::vector<uint8_t> samples(800);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  listener.Input("copydata DVR 0 --hex " + Hex(Packet(0, samples)));
  const fs::path remote = sound / "remote-1.wav";
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(remote) && fs::file_size(remote) == 44 + 800; }, 5000));
  std::vector<uint8_t> wav = ReadBytes(remote);
  EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()), samples);
  // The same from a program that is not the server plays nothing.
  auto plain = std::async(std::launch::async, [&] {
    return recording_run::RunProgram(TestBin() / "winmsg",
                                     {"copydata", "DVR", "0", "--hex", Hex(Packet(0, samples))});
  });
  ASSERT_TRUE(PumpUntil([&] { return plain.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
  EXPECT_EQ(plain.get().status, 0);
  Wait(500);
  EXPECT_EQ(fs::file_size(remote), 44u + 800);
  // Hostile packets from the server: nothing past any buffer, recording on.
  std::vector<uint8_t> cut = Packet(0, samples);
  cut.resize(12 + 500);
  const std::vector<std::vector<uint8_t>> hostile = {
      Packet(0, {}), cut, Packet(7, std::vector<uint8_t>(4000, 0x5D), 0),
      Packet(3, std::vector<uint8_t>(3000, 0xA7)), Packet(99, samples), {1, 2, 3}};
  const uint64_t before = core.savedFrames();
  for (const auto& packet : hostile) listener.Input("copydata DVR 0 --hex " + Hex(packet));
  Wait(1500);
  EXPECT_GT(core.savedFrames(), before + 60);
  // Off (code 9): the remote output closes.
  ASSERT_EQ(Post(dvr::records::WM_CHANNEL_COMMAND, 0, 9), 0);
  ASSERT_TRUE(PumpUntil([&] { return !core.engine().audio()->remoteOpen(); }, 3000));

  // A server that hangs (stopped) while listening slows no recording: the
  // packets wait in a bounded queue, the oldest dropped.
  ASSERT_EQ(Post(dvr::records::WM_CHANNEL_COMMAND, 0, 6), 0);
  Wait(500);
  listener.Signal(SIGSTOP);
  const win::SYSTEMTIME stopped = win::GetLocalTime();
  const uint64_t framesBefore = core.savedFrames();
  Wait(4000);
  const uint64_t stored = core.savedFrames() - framesBefore;
  // About 8 packets a second wait; the sender gives each 2 s.
  EXPECT_GT(core.engine().audio()->packets().waiting(), 10u);
  EXPECT_LE(core.engine().audio()->packets().waiting(), CAudioManager::kPacketQueueLimit);
  listener.Signal(SIGCONT);
  dialog.ExitAndClose(0);
  EXPECT_GT(stored, 4u * 4 * 20) << "4 cameras, 4 s, about 30 frames a second";
  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  const int64_t from = testing::Milliseconds(stopped) + 200, to = from + 3500;
  for (int camera = 0; camera < 4; ++camera) {
    int frames = 0;
    for (const testing::RecordedFrame& f : testing::ReadCamera(reader, camera, stopped))
      frames += f.ms >= from && f.ms < to;
    EXPECT_GT(frames, 3.5 * 20) << "camera " << camera;
  }
}

TEST_F(RecorderSound, WithoutASoundCardLiveSoundIsSilentAndRecordingGoesOn) {
  if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound devices";
  PrepareSound(4, false);
  ::setenv("DVR_AUDIO", "default", 1);
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running() && core.savedFrames() > 30; }, 8000));
  ASSERT_EQ(core.OnLiveSoundRequest(1, true), 1);
  EXPECT_EQ(core.engine().audio()->monitorError(), audio::kWaveNoDevice);
  const std::vector<uint8_t> block(audio::kImaBlockAlign, 0x11);
  EXPECT_EQ(core.engine().audio()->PlayLocal(block.data(), block.size()), 0);
  const uint64_t before = core.savedFrames();
  Wait(1500);
  EXPECT_GT(core.savedFrames(), before + 60);
  dialog.ExitAndClose(0);
}

}  // namespace
}  // namespace recorder
