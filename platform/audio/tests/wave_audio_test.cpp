// The wave output's ring with a device that keeps what it is given, its
// errors, and the WAV-file and ALSA back-ends.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/wave_audio.h"

namespace audio {
namespace {

// Keeps every buffer until told to let it go; Reset lets all go.
struct KeepingDevice final : IWaveDevice {
  // Owned by the test, which can so look at the buffers and release them while the output owns the
  // device.
  std::vector<WaveBuffer*>* held;
  explicit KeepingDevice(std::vector<WaveBuffer*>* h) : held(h) {}
  int Open(const WaveFormat&) override { return kWaveOk; }
  // Leaves the queued flag alone, so the slot stays taken, as with a device still playing.
  int Write(WaveBuffer& buffer) override {
    held->push_back(&buffer);
    return kWaveOk;
  }
  void Reset() override {
    for (WaveBuffer* b : *held) b->queued = false;
    held->clear();
  }
  void Close() override {}
};

// Fills the ring of five, checks that a sixth buffer is refused, then frees one slot and sees it
// used again.
TEST(WaveAudio, ASlotStillQueuedIsNeverReusedAndCloseReleasesAll) {
  // Declared before the output, so it is destroyed after it and the device can still reach it
  // while closing.
  std::vector<WaveBuffer*> held;
  CWaveAudio output("test", [&](std::string_view) { return std::make_unique<KeepingDevice>(&held); });
  ASSERT_EQ(output.OpenOutput(5, 16), 1);
  EXPECT_EQ(output.format().avgBytesPerSec, 16000u);
  for (uint8_t i = 0; i < 5; ++i) {
    // Each slot gets its own fill byte, so a mixed-up or overwritten slot shows in the comparison
    // below.
    const std::vector<uint8_t> data(100, i);
    ASSERT_EQ(output.Play(data.data(), data.size()), 1);
  }
  const std::vector<uint8_t> sixth(100, 0xEE);
  EXPECT_EQ(output.Play(sixth.data(), sixth.size()), 0) << "the next slot is still playing";
  EXPECT_EQ(output.dropped(), 1u);
  ASSERT_EQ(held.size(), 5u);
  // The refused sixth buffer must not have touched the data of any slot still held.
  for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(held[i]->data, std::vector<uint8_t>(100, i)) << int(i);
  // The device is done with the first slot: the ring goes on there.
  WaveBuffer* first = held.front();
  // Does by hand what a device does on finishing a buffer: clears the flag and forgets the
  // pointer.
  first->queued = false;
  held.erase(held.begin());
  EXPECT_EQ(output.Play(sixth.data(), sixth.size()), 1);
  EXPECT_EQ(held.back(), first);
  EXPECT_EQ(first->data, sixth);
  output.CloseOutput();
  // An empty list shows that closing reached the device's Reset, as nothing else here clears it.
  EXPECT_TRUE(held.empty());
  EXPECT_FALSE(output.isOpen());
  EXPECT_EQ(output.Play(sixth.data(), sixth.size()), 0) << "closed";
}

TEST(WaveAudio, OpenErrors) {
  // The factory would supply a working device, so the failure comes from the device number 1
  // alone.
  CWaveAudio badNumber("test", [](std::string_view) { return MakeNullDevice(); }, 1);
  EXPECT_EQ(badNumber.OpenOutput(5, 16, 8000), 0);
  EXPECT_EQ(badNumber.lastError(), kWaveBadDevice);
  // A factory that returns no device must give an error at open, and Play must then refuse data.
  CWaveAudio noDevice("test", [](std::string_view) { return nullptr; });
  EXPECT_EQ(noDevice.OpenOutput(5, 16, 8000), 0);
  EXPECT_EQ(noDevice.lastError(), kWaveNoDevice);
  const uint8_t data[4] = {};
  EXPECT_EQ(noDevice.Play(data, sizeof data), 0);
}

TEST(WaveAudio, AlsaWithoutASoundCardReportsNoDevice) {
  // Only a machine without sound devices is sure to give this error, so others skip the test.
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound devices";
  CWaveAudio output("test", BackendFactory(ParseWaveBackend("")));
  EXPECT_EQ(output.OpenOutput(5, 16, 8000), 0);
  EXPECT_EQ(output.lastError(), kWaveNoDevice);
  const uint8_t data[4] = {};
  EXPECT_EQ(output.Play(data, sizeof data), 0);
}

TEST(WaveBackend, ParsesTheSetting) {
  const struct {
    const char* setting;
    WaveBackend::Kind kind;
    // An empty setting selects the ALSA device "default"; text that is neither "null" nor starts
    // with "wav:" is taken as an ALSA device name.
    const char* where;
  } cases[] = {{"", WaveBackend::Kind::Alsa, "default"},
               {"null", WaveBackend::Kind::Null, ""},
               {"wav:/tmp/x", WaveBackend::Kind::WavFolder, "/tmp/x"},
               {"hw:1,0", WaveBackend::Kind::Alsa, "hw:1,0"}};
  for (const auto& c : cases) {
    const WaveBackend b = ParseWaveBackend(c.setting);
    EXPECT_EQ(b.kind, c.kind) << c.setting;
    EXPECT_EQ(b.where, c.where) << c.setting;
  }
}

// A file that cannot be opened gives an empty vector, which the size checks then report.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  // Little-endian, as WAV headers are. The top byte is widened to unsigned first, so that a value
  // of 128 or more is not shifted into an int's sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WavFileDevice, EachOpenWritesAWholeFileOfItsOwn) {
  // The process id keeps test runs going on at the same time out of each other's folder; the
  // removal below clears what an earlier run may have left.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("wav-device-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  CWaveAudio output("monitor", BackendFactory(ParseWaveBackend("wav:" + folder.string())));
  ASSERT_EQ(output.OpenOutput(5, 16, 8000), 1);
  const std::vector<uint8_t> a(300, 1), b(200, 2);
  // Seven writes into five slots all succeed only because this device frees each buffer at once.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(output.Play(a.data(), a.size()), 1);  // done at once
  // Whole after every write, before the close.
  std::vector<uint8_t> file = ReadFile(folder / "monitor-1.wav");
  ASSERT_EQ(file.size(), 44u + 2100);
  // The RIFF size leaves out the first 8 bytes of the file, so it is 36 + 2,100; offset 24 holds
  // the sample rate and offset 40 the size of the data, 7 x 300.
  EXPECT_EQ(U32(file, 4), 36u + 2100);
  EXPECT_EQ(U32(file, 24), 8000u);
  EXPECT_EQ(U32(file, 40), 2100u);
  // Opened again without a close in between: this must start a second file, so the one checked
  // above is not added to.
  ASSERT_EQ(output.OpenOutput(5, 16, 8000), 1);
  ASSERT_EQ(output.Play(b.data(), b.size()), 1);
  output.CloseOutput();
  file = ReadFile(folder / "monitor-2.wav");
  ASSERT_EQ(file.size(), 44u + 200);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), b);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace audio
