#pragma once
// Serial ports by their Windows number: COM<n> is the device that section
// [Ports] of <system folder>/comports.ini names ("COM2=/dev/ttyUSB0"), else
// /dev/ttyS<n-1> (COM1 the first serial port). Tests point a port at a
// pseudo-terminal there.

#include <filesystem>

namespace ptz {

inline constexpr const char* kComPortsFile = "comports.ini";

// The device of COM<port>; empty for a port below 1.
std::filesystem::path ComPortDevice(int port);

}  // namespace ptz
