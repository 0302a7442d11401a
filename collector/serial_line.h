#pragma once
// The line settings of a capture device's serial port: the five 4-bit
// indexes of SetupCollector (parity, baud, stop bits, flow, data bits)
// expanded through their tables, the settings text they read as, and the
// termios form they are applied in.

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>

namespace collector {

enum class Flow { None = 0, XonXoff = 1, Hardware = 2 };

struct SerialLine {
  char parity = 'N';  // one of "NOEMS"
  int baud = 9600;
  int stopTenths = 10;  // 10, 15 or 20
  Flow flow = Flow::None;
  int dataBits = 8;
};

// The indexes in the order SetupCollector packs them; nullopt when one lies
// outside its table.
std::optional<SerialLine> ExpandSerialSettings(const uint8_t indexes[5]);

// "baud=9600 parity=N data=8 stop=1" ("stop=1.5" for one and a half).
std::string SerialSettingsText(const SerialLine& line);

// The terminal attributes of the line, made from the terminal's own: raw
// mode, the speed, size, parity and stop bits, then the flow control
// (last, so the line settings cannot undo it). 1.5 stop bits have no
// termios form and are set as 2.
termios SerialTermios(const SerialLine& line, termios base);

// Applies the line to an open terminal (SerialTermios); false with errno
// when the terminal refuses. A pseudo-terminal keeps 8 bits and no parity
// whatever it is given.
bool ApplySerialLine(int fd, const SerialLine& line);

}  // namespace collector
