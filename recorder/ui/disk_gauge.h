#pragma once
// The main window's disk gauge and disk state, worked out from the
// database's volume notice, and what the disk alert does with the state.

#include <string>

namespace recorder {

struct DiskWarningSettings {
  int use = 0;     // DiskWarning_Use
  int value = 0;   // DiskWarning_Value, percent; 0 = warn on the last volume
  int option = 0;  // DiskWarning_Option: count by volume number, not by index
  int save = 0;    // DiskWarning_Save: keep saving while warned
};

struct VolumeNotice {
  int volumes = 0;      // wParam: number of volumes
  int current = 0;      // lParam: index of the current volume
  char drive = 0;       // the current volume's drive letter
  int volumeNo = 0;     // the current volume's number on its drive, from 0
  int volumeCount = 0;  // volumes on that drive
};

inline constexpr int kDiskStateKeepSaving = 0x8000;
inline constexpr int kDiskStateDateWarning = 16;

// Gauge level 1..9 (skin element 92 + level); 0 without volumes, when the
// gauge is left as it is.
int DiskGaugeLevel(const VolumeNotice& notice);
// "%c: %d/%d": drive, volume number + 1, volume count.
std::string VolumeLabelText(const VolumeNotice& notice);
// 0, 1, 2, 4, 8 or 16 (date warning due), with kDiskStateKeepSaving added to
// a state other than 0 when DiskWarning_Save is set. A notice without
// volumes (or a drive without a volume count) gives no volume state.
int DiskState(const VolumeNotice& notice, const DiskWarningSettings& settings,
              bool dateWarningDue);

// What the alert does with a new disk state.
struct DiskAlertStep {
  enum Action { kNone, kHide, kShow } action = kNone;
  int skinText = 0;         // kShow: 34 for the date warning, else 30
  int kind = 0;             // kShow: 1 for the date warning, else 0
  bool haltSaving = false;  // kShow: the core stops saving frames
};
// State 0 hides a shown alert; another state shows it once until the state
// returns to 0.
DiskAlertStep NextDiskAlert(int state, bool alertShown);

}  // namespace recorder
