#pragma once
// CWaveAudio: PCM played through one wave-output device with a ring of N
// buffers. Each play copies its buffer into the next slot of the ring, so
// the caller may reuse its own at once. A slot is used again only once the
// device has finished with it: while the device still holds the next slot
// the new buffer is dropped (the ring never frees what the device reads).
//
// Any thread. A play that finds another play or an open or close of the
// same output under way drops its buffer rather than wait; open and close
// wait for a play under way to end.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/wave_device.h"

namespace audio {

class CWaveAudio {
 public:
  // `name` names the output (its WAV files); without a factory the device
  // is the one DVR_AUDIO chooses. The device number is 0 unless given.
  explicit CWaveAudio(std::string name = "wave", WaveDeviceFactory factory = {},
                      int deviceNumber = 0);
  virtual ~CWaveAudio();
  CWaveAudio(const CWaveAudio&) = delete;
  CWaveAudio& operator=(const CWaveAudio&) = delete;

  // Plays one buffer (PlayBuffer).
  virtual int Play(const void* data, size_t length) { return PlayBuffer(data, length); }
  // 0 without an open device, when the device refused the buffer or when
  // the ring's next slot is still playing (the buffer is dropped); 1 when
  // written, or dropped because another play was under way.
  virtual int PlayBuffer(const void* data, size_t length);
  // Stops what plays, frees the ring and closes the device.
  virtual void CloseOutput();
  // 1 when the device is open and the ring of `buffers` allocated, else 0
  // with lastError(): kWaveNoDevice, kWaveBadDevice or the device's code.
  virtual int OpenOutput(int buffers, int bits, int rate);
  virtual int OpenOutput(int buffers, int bits) { return OpenOutput(buffers, bits, 8000); }

  int lastError() const;
  bool isOpen() const;
  const WaveFormat& format() const { return format_; }
  // Buffers dropped because the device still held the next slot.
  size_t dropped() const;

 private:
  void CloseLocked();

  const std::string name_;
  const WaveDeviceFactory factory_;
  const int deviceNumber_;
  WaveFormat format_;
  mutable std::mutex lock_;
  std::unique_ptr<IWaveDevice> device_;
  std::vector<std::unique_ptr<WaveBuffer>> ring_;
  size_t writeIndex_ = 0;
  int lastError_ = kWaveOk;
  size_t dropped_ = 0;
};

}  // namespace audio
