#pragma once
// CMixerDevice: one mixer of the system (platform/audio) with a selected
// line: a destination's own line (source -1) or one of its sources.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

namespace setup::mixer {

struct tagMIXERDEVICEINFO {
  uint16_t manufacturer = 0;
  uint16_t product = 0;
  char name[32] = {};
};
static_assert(sizeof(tagMIXERDEVICEINFO) == 36);

class CMixerDevice {
 public:
  // True when the mixer opened and has at least one destination.
  bool Open(int mixerId);
  void Close();
  bool IsOpen() const { return mixer_ != nullptr; }
  int id() const { return id_; }

  int DestinationCount() const;
  // False when the destination or the source is out of range.
  bool Select(int destination, int source);
  int GetConnectionCount(int destination) const;
  // The speakers destination (recording false) or the wave-input one; -1.
  int FindDestination(bool recording) const;
  bool HasSpeakers() const { return FindDestination(false) >= 0; }

  // Of the selected line.
  std::string GetLineName() const;
  int GetControlCount() const;
  uint32_t GetLineId() const;
  bool SetVolume(uint32_t volume);
  uint32_t GetVolume() const;
  bool SetMute(bool mute);
  bool GetMute() const;

  tagMIXERDEVICEINFO GetDeviceInfo() const;
  // The result of the last call: 0 done, else 1.
  int lastResult() const { return lastResult_; }

 private:
  std::unique_ptr<audio::IMixer> mixer_;
  int id_ = -1;
  int destination_ = 0;
  int source_ = -1;
  mutable int lastResult_ = 0;
};

}  // namespace setup::mixer
