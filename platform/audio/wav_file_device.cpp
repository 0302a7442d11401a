// The WAV-file device: each open starts FOLDER/NAME-N.wav, each buffer is
// appended at once and the header's sizes are brought up to date, so the
// file is a whole WAV file after every write.
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/audio/wave_device.h"

namespace audio {

namespace {

// Low byte first whatever the host's byte order, as RIFF requires: 8000 (0x1F40) is stored as 40
// 1F.
void PutU16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* at, uint32_t v) {
  PutU16(at, v & 0xFFFF);
  PutU16(at + 2, v >> 16);
}

// The number of the next file of an output (over the whole process).
int NextFileNumber(const std::string& folder, const std::string& output) {
  // Static, so all devices of the process share one count and two outputs with the same folder and
  // name never get the same number; the lock covers opens from different threads.
  static std::mutex lock;
  static std::map<std::string, int> opened;
  std::lock_guard guard(lock);
  // A key not seen before starts at 0, so the first open gets 1.
  return ++opened[folder + '/' + output];
}

class WavFileDevice final : public IWaveDevice {
 public:
  WavFileDevice(std::string folder, std::string output)
      : folder_(std::move(folder)), output_(std::move(output)) {}
  ~WavFileDevice() override { Close(); }

  int Open(const WaveFormat& format) override {
    // Reopening ends the earlier file first, even when the new format is then refused.
    Close();
    if (format.formatTag != kFormatPcm || format.channels != 1 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16))
      return kWaveBadFormat;
    // A folder that cannot be made shows up at fopen, which then fails and gives kWaveNoDevice.
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    const std::string path =
        folder_ + '/' + output_ + '-' + std::to_string(NextFileNumber(folder_, output_)) + ".wav";
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return kWaveNoDevice;
    format_ = format;
    dataBytes_ = 0;
    return WriteHeader() ? kWaveOk : kWaveError;
  }

  int Write(WaveBuffer& buffer) override {
    if (file_ == nullptr) return kWaveError;
    // WriteHeader leaves the position just after the 44 header bytes; without this seek the next
    // buffer would overwrite the first samples.
    std::fseek(file_, 0, SEEK_END);
    const size_t wrote = std::fwrite(buffer.data.data(), 1, buffer.data.size(), file_);
    // Counts what was really written, so the header stays true to the file after a short write.
    dataBytes_ += static_cast<uint32_t>(wrote);
    const bool whole = WriteHeader() && wrote == buffer.data.size();
    // The bytes are already handed to the file, so the slot is free again before Write returns, on
    // failure too.
    buffer.queued = false;
    return whole ? kWaveOk : kWaveError;
  }

  // Write keeps no buffer, so there is nothing to stop.
  void Reset() override {}

  void Close() override {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  // Rewrites the whole header at offset 0; the call from Open also reserves its 44 bytes ahead of
  // the samples.
  bool WriteHeader() {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                     16,  0,   0,   0,   0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,
                     0,   0,   0,   0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
    // The RIFF size leaves out its own first 8 bytes: 1920 bytes of samples give 1956 here and
    // 1920 in the data chunk.
    PutU32(h + 4, 36 + dataBytes_);
    PutU16(h + 20, format_.formatTag);
    PutU16(h + 22, format_.channels);
    PutU32(h + 24, format_.samplesPerSec);
    PutU32(h + 28, format_.avgBytesPerSec);
    PutU16(h + 32, format_.blockAlign);
    PutU16(h + 34, format_.bitsPerSample);
    PutU32(h + 40, dataBytes_);
    std::fseek(file_, 0, SEEK_SET);
    const bool ok = std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // The flush comes first in the expression so that it runs even after a short write.
    return std::fflush(file_) == 0 && ok;
  }

  std::string folder_, output_;
  std::FILE* file_ = nullptr;
  WaveFormat format_;
  uint32_t dataBytes_ = 0;
};

}  // namespace

std::unique_ptr<IWaveDevice> MakeWavFileDevice(std::string folder, std::string output) {
  return std::make_unique<WavFileDevice>(std::move(folder), std::move(output));
}

}  // namespace audio
