/*
 * Copies each played buffer into a slot of a ring and hands that slot to the device, which clears
 * its queued flag when done. OpenOutput picks and opens the device and builds the ring, PlayBuffer
 * fills the slots in turn, and CloseLocked takes both down. One mutex guards the device, the ring
 * and the counters.
 */
#include "platform/audio/wave_audio.h"

#include <cstring>

namespace audio {

CWaveAudio::CWaveAudio(std::string name, WaveDeviceFactory factory, int deviceNumber)
    : name_(std::move(name)), factory_(std::move(factory)), deviceNumber_(deviceNumber) {}

CWaveAudio::~CWaveAudio() { CloseOutput(); }

int CWaveAudio::OpenOutput(int buffers, int bits, int rate) {
  std::lock_guard guard(lock_);
  CloseLocked();
  format_ = PcmFormat(bits, rate);
  // A factory given by the caller counts as one device, so only device number 0 passes, and
  // DVR_AUDIO is not read.
  const WaveBackend backend = factory_ ? WaveBackend{} : CurrentWaveBackend();
  const int devices = factory_ ? 1 : WaveDeviceCount(backend);
  if (devices <= 0) {
    lastError_ = kWaveNoDevice;
    return 0;
  }
  if (deviceNumber_ < 0 || deviceNumber_ >= devices) {
    lastError_ = kWaveBadDevice;
    return 0;
  }
  if (buffers < 1) {
    lastError_ = kWaveError;
    return 0;
  }
  // Held in a local until it has opened, so a failed open leaves device_ null and the ring empty.
  std::unique_ptr<IWaveDevice> device = (factory_ ? factory_ : BackendFactory(backend))(name_);
  const int result = device ? device->Open(format_) : kWaveNoDevice;
  if (result != kWaveOk) {
    lastError_ = result;
    return 0;
  }
  device_ = std::move(device);
  // Each slot is allocated on its own: its atomic flag cannot be moved, and its address must hold
  // while the device has it.
  for (int i = 0; i < buffers; ++i) ring_.push_back(std::make_unique<WaveBuffer>());
  writeIndex_ = 0;
  lastError_ = kWaveOk;
  return 1;
}

int CWaveAudio::PlayBuffer(const void* data, size_t length) {
  std::unique_lock guard(lock_, std::try_to_lock);
  if (!guard.owns_lock()) return 1;  // another play (or the close) is under way
  if (!device_ || data == nullptr || length == 0) return 0;
  WaveBuffer& slot = *ring_[writeIndex_];
  if (slot.queued) {
    ++dropped_;
    return 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  slot.data.assign(bytes, bytes + length);
  // Set before Write because a device may clear it during the call; set afterwards, the slot would
  // stay taken for good.
  slot.queued = true;
  const int result = device_->Write(slot);
  if (result != kWaveOk) {
    slot.queued = false;
    slot.data.clear();
    lastError_ = result;
    return 0;
  }
  // Moves on only after a successful write, so a refused slot is tried again; three buffers go 0,
  // 1, 2, 0.
  writeIndex_ = (writeIndex_ + 1) % ring_.size();
  return 1;
}

void CWaveAudio::CloseOutput() {
  std::lock_guard guard(lock_);
  CloseLocked();
}

// The caller holds lock_. The mutex is not recursive, so OpenOutput must use this and not
// CloseOutput.
void CWaveAudio::CloseLocked() {
  if (!device_) return;
  device_->Reset();  // every slot is done from here on
  device_->Close();
  device_.reset();
  ring_.clear();
}

int CWaveAudio::lastError() const {
  std::lock_guard guard(lock_);
  return lastError_;
}

bool CWaveAudio::isOpen() const {
  std::lock_guard guard(lock_);
  return device_ != nullptr;
}

size_t CWaveAudio::dropped() const {
  std::lock_guard guard(lock_);
  return dropped_;
}

}  // namespace audio
