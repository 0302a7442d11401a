/*
 * Wraps one audio mixer together with a selected line. Open comes first, then Select, and the
 * name, volume and mute calls act on whatever line is selected at that moment. On a closed device
 * the calls give zero, false, -1 or empty results instead of reaching the null mixer. Open and the
 * volume and mute calls record their outcome in lastResult_, the getters too, which is why it is
 * mutable.
 */
#include "setup/mixer/mixer_device.h"

#include <cstring>

namespace setup::mixer {

bool CMixerDevice::Open(int mixerId) {
  // Closing first means a failed Open leaves no earlier mixer or id behind, and a successful one
  // starts on destination 0's own line.
  Close();
  mixer_ = audio::OpenMixer(mixerId);
  if (mixer_ == nullptr || mixer_->DestinationCount() < 1) {
    mixer_.reset();
    lastResult_ = 1;
    return false;
  }
  id_ = mixerId;
  lastResult_ = 0;
  return true;
}

void CMixerDevice::Close() {
  mixer_.reset();
  id_ = -1;
  destination_ = 0;
  source_ = -1;
}

int CMixerDevice::DestinationCount() const { return mixer_ ? mixer_->DestinationCount() : 0; }

bool CMixerDevice::Select(int destination, int source) {
  // A closed device has no destinations, so this refuses it as well. A refusal keeps the earlier
  // selection.
  if (destination < 0 || destination >= DestinationCount() || source < -1 ||
      source >= GetConnectionCount(destination))
    return false;
  destination_ = destination;
  source_ = source;
  return true;
}

int CMixerDevice::GetConnectionCount(int destination) const {
  if (destination < 0 || destination >= DestinationCount()) return 0;
  return mixer_->SourceCount(destination);
}

int CMixerDevice::FindDestination(bool recording) const {
  const audio::DestinationKind kind =
      recording ? audio::DestinationKind::kWaveIn : audio::DestinationKind::kSpeakers;
  for (int d = 0; d < DestinationCount(); ++d)
    if (mixer_->Kind(d) == kind) return d;
  return -1;
}

std::string CMixerDevice::GetLineName() const {
  return mixer_ ? mixer_->LineName(destination_, source_) : std::string();
}

int CMixerDevice::GetControlCount() const {
  return mixer_ ? mixer_->ControlCount(destination_, source_) : 0;
}

uint32_t CMixerDevice::GetLineId() const {
  // Destination in the high half, source plus one in the low half: destination 1, source 2 gives
  // 0x00010003, and the destination's own line has a low half of 0.
  return static_cast<uint32_t>(destination_) << 16 | static_cast<uint16_t>(source_ + 1);
}

bool CMixerDevice::SetVolume(uint32_t volume) {
  const bool done = mixer_ && mixer_->SetVolume(destination_, source_, volume);
  lastResult_ = done ? 0 : 1;
  return done;
}

uint32_t CMixerDevice::GetVolume() const {
  const std::optional<uint32_t> volume =
      mixer_ ? mixer_->Volume(destination_, source_) : std::nullopt;
  lastResult_ = volume ? 0 : 1;
  // A failed read also gives 0; lastResult tells it apart from a real volume of 0.
  return volume.value_or(0);
}

bool CMixerDevice::SetMute(bool mute) {
  const bool done = mixer_ && mixer_->SetMute(destination_, source_, mute);
  lastResult_ = done ? 0 : 1;
  return done;
}

bool CMixerDevice::GetMute() const {
  const std::optional<bool> mute = mixer_ ? mixer_->Mute(destination_, source_) : std::nullopt;
  lastResult_ = mute ? 0 : 1;
  return mute.value_or(false);
}

tagMIXERDEVICEINFO CMixerDevice::GetDeviceInfo() const {
  tagMIXERDEVICEINFO info;
  if (mixer_) {
    const std::string name = mixer_->ProductName();
    // Copies at most 31 characters; the zeroed array supplies the terminator.
    std::strncpy(info.name, name.c_str(), sizeof info.name - 1);
  }
  return info;
}

}  // namespace setup::mixer
