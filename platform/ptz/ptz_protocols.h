#pragma once
// The protocols of the Swivel library by number (PT_ID):
//   0  "PELCO-D"   7-byte frames, address 1-255 on the wire
//   1  "PELCO-P"   8-byte frames, address 0-based on the wire
// Both: 8 speed levels (default 4), presets, tour, auto-scan, auxiliary
// outputs 4 and 5 (the optional commands).

#include <optional>

#include "platform/ptz/pelco_frames.h"

namespace ptz {

struct ProtocolInfo {
  int id;
  const char* name;
  Bytes (*frame)(int address, const PelcoWord& word);
  int speedLevels;
  int defaultSpeed;
  bool presets;
  bool tours;
  bool autoScan;
  bool optional1;
  bool optional2;
};

const ProtocolInfo* FindProtocol(int id);

// The speed byte of a level: 0 takes the default; levels are clamped to
// 1 .. speedLevels and spread over 0 .. 0x3F.
uint8_t SpeedByte(const ProtocolInfo& protocol, int level);

// The bytes of one command for the camera at `address` (1-based); empty
// when the code gives none.
Bytes BuildCommand(const ProtocolInfo& protocol, int address, int code, int value, int speed,
                   bool stop);

}  // namespace ptz
