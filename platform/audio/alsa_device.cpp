// The ALSA device: a playback stream of the named device, fed by a thread
// of its own that writes the queued buffers in order and marks each done
// when the device has taken it.
#include <alsa/asoundlib.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio/wave_device.h"

namespace audio {

namespace {

// The latency asked of ALSA, in microseconds: 0.2 seconds, or 1,600 frames at 8,000 a second.
constexpr unsigned kLatencyUs = 200000;

// ALSA's own messages (a missing card, say) would go to standard error:
// the error code tells the caller.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaLibrary() {
  // The handler is set for the whole library, not for one stream, so one call serves all devices.
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaMessage); });
}

// ALSA returns errno values negated, so the sign is turned back before the match: -EBUSY becomes
// kWaveAllocated.
int ErrorOf(int alsaError) {
  switch (-alsaError) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return kWaveNoDevice;
    case EBUSY:
      return kWaveAllocated;
    case EINVAL:
      return kWaveBadFormat;
    default:
      return kWaveError;
  }
}

class AlsaDevice final : public IWaveDevice {
 public:
  explicit AlsaDevice(std::string name) : name_(std::move(name)) {}
  ~AlsaDevice() override { Close(); }

  int Open(const WaveFormat& format) override {
    Close();
    if (format.formatTag != kFormatPcm || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
      return kWaveBadFormat;
    QuietAlsaLibrary();
    snd_pcm_t* pcm = nullptr;
    int result = snd_pcm_open(&pcm, name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0) return ErrorOf(result);
    result = snd_pcm_set_params(pcm, format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                                SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                                format.samplesPerSec, 1, kLatencyUs);
    if (result < 0) {
      snd_pcm_close(pcm);
      return ErrorOf(result);
    }
    // The member is set only once the stream is configured, so after a failed open Write still
    // refuses buffers. The thread starts last because Run uses both the handle and the frame size.
    pcm_ = pcm;
    frameBytes_ = format.blockAlign == 0 ? 1 : format.blockAlign;
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    return kWaveOk;
  }

  // Only the address is queued: the buffer must stay alive and unchanged until its queued flag is
  // cleared.
  int Write(WaveBuffer& buffer) override {
    std::lock_guard guard(lock_);
    if (pcm_ == nullptr) return kWaveError;
    queue_.push_back(&buffer);
    wake_.notify_one();
    return kWaveOk;
  }

  // The queue is emptied first, so that the thread finds nothing more to take once the drop has
  // ended its write. The wait gives up the lock, which lets Run finish its bookkeeping; the stream
  // is then prepared to accept writes again.
  void Reset() override {
    std::unique_lock guard(lock_);
    if (pcm_ == nullptr) return;
    for (WaveBuffer* b : queue_) b->queued = false;
    queue_.clear();
    snd_pcm_drop(pcm_);  // ends a write under way
    idle_.wait(guard, [this] { return playing_ == nullptr; });
    snd_pcm_prepare(pcm_);
  }

  void Close() override {
    if (pcm_ == nullptr) return;
    Reset();
    thread_.request_stop();
    wake_.notify_all();
    // Assigning an empty thread joins the old one, so nothing uses the handle when it is closed
    // below.
    thread_ = {};
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

 private:
  void Run(std::stop_token stop) {
    std::unique_lock guard(lock_);
    while (!stop.stop_requested()) {
      // A stop request also ends this wait, with the queue possibly empty; the loop condition is
      // then looked at again.
      wake_.wait(guard, stop, [this] { return !queue_.empty(); });
      if (queue_.empty()) continue;
      playing_ = queue_.front();
      queue_.pop_front();
      // The write can block for long, so the lock is let go meanwhile and Write and Reset can get
      // in. playing_ tells Reset that a buffer is still in use.
      guard.unlock();
      PlayOne(*playing_);
      guard.lock();
      playing_->queued = false;
      playing_ = nullptr;
      idle_.notify_all();
    }
  }

  void PlayOne(const WaveBuffer& buffer) {
    const uint8_t* at = buffer.data.data();
    // Counted in whole frames: 5 bytes at 2 bytes a frame are 2 frames, and the odd byte is not
    // played.
    snd_pcm_uframes_t left = buffer.data.size() / frameBytes_;
    while (left > 0) {
      const snd_pcm_sframes_t wrote = snd_pcm_writei(pcm_, at, left);
      if (wrote == -EPIPE || wrote == -ESTRPIPE) {
        // After an underrun or a suspend the stream is recovered and the same remaining frames are
        // tried again.
        if (snd_pcm_recover(pcm_, static_cast<int>(wrote), 1) < 0) return;
        continue;
      }
      if (wrote < 0) return;  // dropped by Reset, or the device went
      at += static_cast<size_t>(wrote) * frameBytes_;
      left -= static_cast<snd_pcm_uframes_t>(wrote);
    }
  }

  std::string name_;
  snd_pcm_t* pcm_ = nullptr;
  size_t frameBytes_ = 2;
  std::mutex lock_;
  std::condition_variable_any wake_;
  std::condition_variable idle_;
  std::deque<WaveBuffer*> queue_;
  WaveBuffer* playing_ = nullptr;
  std::jthread thread_;
};

}  // namespace

std::unique_ptr<IWaveDevice> MakeAlsaDevice(std::string name) {
  return std::make_unique<AlsaDevice>(std::move(name));
}

}  // namespace audio
