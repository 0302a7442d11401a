#pragma once
// CAudioManager: the recorder's sound. The board's sound of the network
// server's audio camera goes to the server as tagAUDIO_PACKETs (queued and
// sent by a thread of their own, so a hung server never holds a capture
// thread); live sound plays the selected camera on the monitor output; a
// remote client's packets play on the remote output.
//
// SendAudioToRemote and PlayLocal run on the capture threads, PlayRemote on
// the command worker, open and close on the user-interface thread. Each
// output has one lock around its open, play and close, so a close waits for
// a play under way and then no play reaches the closed output.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/acm_converter.h"
#include "platform/audio/wave_audio.h"
#include "platform/codecs/audio_dll.h"
#include "recorder/window_send_queue.h"

namespace recorder {

class CAudioManager {
 public:
  static constexpr int kBuffers = 5;
  static constexpr size_t kPacketQueueLimit = 64;  // about 8 s of one camera's sound
  static constexpr size_t kLocalBuffer = 2048;

  // Without a factory the outputs use the device DVR_AUDIO chooses.
  explicit CAudioManager(audio::WaveDeviceFactory factory = {});
  ~CAudioManager();

  // A packet of the board's sound for `window` (nothing without data,
  // length or window, or for more than its 16-bit sizes hold).
  void SendAudioToRemote(int camera, const uint8_t* data, size_t length, const std::string& window);
  // Decodes and plays a received packet on the remote output; the bytes
  // played, 0 when the packet was dropped or nothing played.
  int PlayRemote(const uint8_t* packet, int length);
  // Converts the board's sound and plays it on the monitor output while
  // it is open; the bytes played.
  int PlayLocal(const uint8_t* data, size_t length);
  void OpenMonitor();
  void CloseMonitor();
  void OpenRemoteOutput(int bits, int rate);
  void CloseRemoteOutput();
  bool monitorOpen();
  bool remoteOpen();
  // The monitor device's last error (6: no device).
  int monitorError() { return monitor_.wave.lastError(); }
  int GetBitsPerSample() const { return 16; }
  int GetSampleRate() const { return 8000; }
  CWindowSendQueue& packets() { return packets_; }

 private:
  struct Output {
    explicit Output(std::string name, const audio::WaveDeviceFactory& factory)
        : wave(std::move(name), factory) {}
    std::mutex lock;
    bool open = false;  // also when the device failed to open: plays then give 0
    audio::CWaveAudio wave;
  };
  static void Open(Output& output, int bits, int rate);
  static void Close(Output& output);

  CAudioDll dll_;
  Output monitor_;
  Output remote_;
  std::mutex converterLock_;
  std::unique_ptr<audio::CAcmConverter> converter_;
  CWindowSendQueue packets_{kPacketQueueLimit};
};

}  // namespace recorder
