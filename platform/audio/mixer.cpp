/*
 * Sends mixer calls to the ALSA or the simulated implementation, asking for the current wave
 * back-end on each call.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/wave_device.h"

namespace audio {

namespace {

bool Simulated() { return CurrentWaveBackend().kind != WaveBackend::Kind::Alsa; }

}  // namespace

int MixerCount() { return Simulated() ? SimulatedMixerCount() : AlsaMixerCount(); }

std::unique_ptr<IMixer> OpenMixer(int id) {
  return Simulated() ? OpenSimulatedMixer(id) : OpenAlsaMixer(id);
}

}  // namespace audio
