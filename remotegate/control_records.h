#pragma once
// The records and messages the control port's requests make for the
// recorder, built from the requests' parameter bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace rgate {

struct RecorderRecord {
  uint32_t kind = 0;  // the WM_COPYDATA record kind
  std::string bytes;
};

// A pan/tilt/zoom code of the table: class, command and number.
struct PtzCode {
  uint8_t ptzClass = 0;
  uint8_t command = 0;
  uint8_t number = 0;
};
// All zero for a code not in the table.
PtzCode LookupPtzCode(std::string_view code);

// Hexadecimal digits, most significant first; a character that is not
// a..f or A..F counts as its code less the code of '0'.
uint32_t ParseHexText(std::string_view text);

// "CA": the colour query of the camera (2 digits).
RecorderRecord ColorQueryRecord(const char* params);
// "CB": camera (2 digits), brightness, contrast, saturation, hue (3 each).
RecorderRecord ColorSetRecord(const char* params);
// "PT": camera from 1 (2 digits), code (2), value (2 digits or "XX"; for a
// preset, "PR", a little-endian u16).
RecorderRecord PtzRecord(const char* params);
// "GC": camera (2 digits, 99 all), command (2 hex digits), argument (u32 LE).
RecorderRecord RemoteCommandRecord(const char* params);
// "BT" 03: the restart command.
RecorderRecord RestartRecord();
// "DF" (relay) and "AO" (speaker-out): an output command.
RecorderRecord OutputRecord(uint32_t kind, uint32_t recordKind, uint32_t index, uint32_t value);

}  // namespace rgate
