#pragma once
// Settings of the simulated boards, read from <system folder>/m4sim.ini:
//   [M4Sim]
//   Boards=4          MPEG-4 boards installed (0..8; 0 makes opening fail)
//   FrameRate=0       frames a second per channel; 0: 30 for NTSC, 25 for PAL
//   LoopSeconds=2     length of the pre-rendered frame loop of each channel
//   PreviewFormat=1   preview pictures: 0 24-bit BGR, 1 packed 4:2:2
//   [Horn]
//   Boards=1          speaker-out boards installed

#include <filesystem>

namespace m4sim {

struct SimSettings {
  int boards = 4;
  int frameRate = 0;
  int loopSeconds = 2;
  int previewFormat = 1;
  int hornBoards = 1;
};

std::filesystem::path SettingsFile();
// Reads the file afresh (missing keys keep their defaults, values are clamped).
SimSettings ReadSettings();

}  // namespace m4sim
