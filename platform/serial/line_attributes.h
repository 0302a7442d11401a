#pragma once
// The terminal attributes of a serial line: raw mode at a baud rate, a
// character size, a parity and stop bits, as every program of the suite that
// talks to a serial device sets them.

#include <termios.h>

#include <optional>

namespace serial {

// The termios speed of a baud rate (1200 to 921600); none for a rate
// termios has no constant for (14400 among them).
std::optional<speed_t> BaudSpeed(int baud);

// Raw mode (reads return what has come), the speed, 5 to 8 data bits, the
// parity ('N' or NUL none, 'E', 'O', 'M' mark, 'S' space, either case) and
// one or two stop bits, the receiver on and the modem lines ignored; flow
// control off. False, `t` unusable, for settings the line cannot take.
bool SetLineAttributes(termios& t, int baud, char parity, int dataBits, bool twoStopBits);

}  // namespace serial
