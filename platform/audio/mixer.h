#pragma once
// Sound-card mixers for the setup tools, on the back-end DVR_AUDIO chooses:
// with an ALSA device each sound card is a mixer (its playback destination
// has its own line, "Master" when the card has one, and the playback
// elements as sources; its capture destination the capture elements); with
// "null" or "wav:" the mixers are simulated, described by the file
// mixers.ini of the system folder:
//   [Mixer0]
//   Name=Sim Audio            product name
//   Playback=Master           the speakers destination's own line (none: no speakers)
//   PlaybackSources=Wave,CD   its sources
//   Capture=Recording         the wave-input destination (none: no capture)
//   CaptureSources=Mic,Line
// The simulated lines' values are kept in the same section as
// "P<source>=volume,mute" and "C<source>=..." (source -1: the destination's
// own line), so that they outlive the process. Volumes run 0 to 65535.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace audio {

enum class DestinationKind { kSpeakers, kWaveIn };

class IMixer {
 public:
  virtual ~IMixer() = default;
  virtual std::string ProductName() const = 0;
  virtual int DestinationCount() const = 0;
  virtual DestinationKind Kind(int destination) const = 0;
  virtual int SourceCount(int destination) const = 0;
  // `source` -1 is the destination's own line.
  virtual std::string LineName(int destination, int source) const = 0;
  virtual int ControlCount(int destination, int source) const = 0;
  virtual std::optional<uint32_t> Volume(int destination, int source) const = 0;
  virtual bool SetVolume(int destination, int source, uint32_t volume) = 0;
  virtual std::optional<bool> Mute(int destination, int source) const = 0;
  virtual bool SetMute(int destination, int source, bool mute) = 0;
};

inline constexpr uint32_t kMaxMixerVolume = 65535;

// The mixers of the system (DVR_AUDIO's back-end), counted from 0.
int MixerCount();
// Mixer `id`; nullptr when there is none of that number.
std::unique_ptr<IMixer> OpenMixer(int id);

// The simulated mixers' file.
std::filesystem::path SimulatedMixerFile();

std::unique_ptr<IMixer> OpenSimulatedMixer(int id);
int SimulatedMixerCount();
std::unique_ptr<IMixer> OpenAlsaMixer(int id);
int AlsaMixerCount();

}  // namespace audio
