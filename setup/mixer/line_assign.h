#pragma once
// The seven audio roles, their line assignments and AudioCtrl.ini in the
// Windows directory, and the sound devices the wizard offers.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "setup/mixer/mixer_device.h"

namespace setup::mixer {

struct tagLINEASSIGN {
  int mixerId = -1;      // -1: none
  int destination = -1;
  int source = -1;       // -1: the destination's own line
  int playback = 0;      // 1 playback, 0 recording
  bool operator==(const tagLINEASSIGN&) const = default;
};

inline constexpr int kRoleCount = 7;
struct Role {
  std::string_view name;
  std::string_view key;
};
inline constexpr std::array<Role, kRoleCount> kRoles = {{{"Master", "OUT_VOLUME"},
                                                         {"Wave", "OUT_WAVE"},
                                                         {"CD Out", "OUT_CD"},
                                                         {"LineOut", "OUT_LINE"},
                                                         {"Microphone", "IN_MIC"},
                                                         {"CD In", "IN_CD"},
                                                         {"Line in", "IN_LINE"}}};
using LineAssignments = std::array<tagLINEASSIGN, kRoleCount>;

std::filesystem::path AudioCtrlFile();

// "mixer,destination,source,playback"; missing or empty: -1,-1,-1,0. At
// most four numbers are read; the ones missing keep their default.
tagLINEASSIGN ParseLineAssign(std::string_view text);
LineAssignments LoadLineAssignments(int deviceRow);
// BASIC_INFO's counts, then the seven keys of LINE_ASSIGN_<row>.
bool SaveLineAssignments(int deviceRow, const LineAssignments& assignments, int deviceCount,
                         int mixerCount);

// A device the first page lists: a mixer with a speakers destination.
struct SpeakerMixer {
  int mixerId = 0;
  tagMIXERDEVICEINFO info;
};
inline constexpr int kMaxDevices = 4;
// Mixers 0, 1, ... that have speakers, at most four.
std::vector<SpeakerMixer> FindSpeakerMixers();

// A mixer of the line page: those whose product name starts with the
// chosen device's name up to its first blank.
struct tagMIXERENTRY {
  int mixerId = 0;
  int speakers = -1;
  int waveIn = -1;
  int flags = 0;  // 1 has speakers, 2 has wave input
};
std::vector<std::pair<std::string, tagMIXERENTRY>> MixersLike(std::string_view deviceName);

}  // namespace setup::mixer
